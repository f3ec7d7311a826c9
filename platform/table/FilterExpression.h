#pragma once
// Filter expressions of the table engine: comparisons of a field with a constant (TRUE, FALSE,
// an integer or a quoted string), joined by AND, OR, NOT and parentheses. The expression is
// parsed once and evaluated against each record's values in memory; its text never reaches
// SQL. A comparison with NULL is unknown, and a record is selected only when the whole
// expression is true. Internal to the table engine.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/table/FieldValue.h"

class TField;

class TFilterExpression {
 public:
  // An expression that does not parse fails with EDBISAMEngineError (DBISAM_BADFILTER).
  explicit TFilterExpression(const std::string& text);
  ~TFilterExpression();
  TFilterExpression(const TFilterExpression&) = delete;
  TFilterExpression& operator=(const TFilterExpression&) = delete;

  // Binds every field name to a field of the open table; fieldByName raises for a missing
  // field. A constant of the wrong kind for its field fails like a parse error.
  void Resolve(const std::function<TField*(const std::string&)>& fieldByName);
  // Whether the record's values satisfy the expression; Resolve must have run.
  bool Matches(const TStoredValue* values) const;

  struct Node;

 private:
  std::string text_;
  std::unique_ptr<Node> root_;
};
