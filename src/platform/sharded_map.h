// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/mutex.h"

namespace tamzo {

/// A map that threads share: the keys are spread over shards of their own lock, so
/// that lookups of different keys seldom wait for each other. Values are never
/// removed, so a pointer to one stays good; a value that changes after it was added
/// changes only through Write and is looked at through Read, under its shard's lock.
template <class Value>
class ShardedMap {
 public:
  /// The value for key, or null; with a reader lock held on its shard while f runs.
  template <class F>
  auto Read(const std::string& key, F f) const {
    const Shard& shard = Of(key);
    ReaderLock lock(shard.mutex);
    auto found = shard.map.find(key);
    return f(found == shard.map.end() ? nullptr : &found->second);
  }
  /// The same with the writer's lock.
  template <class F>
  auto Write(const std::string& key, F f) {
    Shard& shard = Of(key);
    WriterLock lock(shard.mutex);
    auto found = shard.map.find(key);
    return f(found == shard.map.end() ? nullptr : &found->second);
  }
  /// Adds a value unless another thread added one meanwhile; gives the one kept.
  Value* Add(std::string key, Value value) {
    Shard& shard = Of(key);
    WriterLock lock(shard.mutex);
    return &shard.map.try_emplace(std::move(key), std::move(value)).first->second;
  }

 private:
  struct Shard {
    mutable SharedMutex mutex;
    std::unordered_map<std::string, Value> map TAMZO_GUARDED_BY(mutex);
  };
  static constexpr size_t kShards = 64;
  Shard& Of(const std::string& key) { return shards_[std::hash<std::string>{}(key) % kShards]; }
  const Shard& Of(const std::string& key) const {
    return shards_[std::hash<std::string>{}(key) % kShards];
  }
  std::array<Shard, kShards> shards_;
};

}  // namespace tamzo
