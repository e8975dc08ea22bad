// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tamzo::pcbview {

/// A macro name or assignment that pcbview cannot use; its message says why.
class MacroError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The sample values shown for the board's user, board and time codes.
class MacroValues {
 public:
  /// A sysop-like caller on a board called boardName, the clock reading now.
  MacroValues(std::string_view boardName, const std::tm& now);

  /// Whether the board knows a value code of this upper-case name ("ENV=X" included).
  static bool IsValueCode(std::string_view name);
  /// Gives a code its value; the name is upper-cased, unknown names throw MacroError.
  void Set(std::string_view name, std::string_view utf8Value);
  /// Reads one "NAME=VALUE" assignment; throws MacroError.
  void Assign(std::string_view assignment);
  /// Reads "NAME=VALUE" lines, skipping blank lines and lines starting with '#'.
  void AssignLines(std::string_view lines);
  /// The code's value as code points; nothing when the code prints nothing at all.
  std::optional<std::u32string> Get(std::string_view name) const;

 private:
  std::map<std::string, std::u32string, std::less<>> values_;
  std::set<std::string> explicit_;  // names given by the user, not derived
};

}  // namespace tamzo::pcbview
