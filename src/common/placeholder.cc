namespace tamzo {}
