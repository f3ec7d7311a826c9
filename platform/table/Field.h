#pragma once
// One field of a table's current record. A table creates its fields when it opens and frees
// them when it closes; a field reads and writes the record that the table stands on (or the
// record being edited or inserted).

#include <cstdint>
#include <string>

class TDBISAMTable;

enum TFieldType { ftUnknown, ftString, ftInteger, ftBoolean, ftAutoInc };

class TField {
 public:
  TField(TDBISAMTable* dataSet, int index, std::string fieldName, TFieldType dataType, int size);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  TDBISAMTable* DataSet() const { return dataSet_; }
  const std::string& FieldName() const { return fieldName_; }
  TFieldType DataType() const { return dataType_; }
  // Characters a string field holds; 0 for other types.
  int Size() const { return size_; }
  // Position among the table's fields, counted from 0.
  int Index() const { return index_; }
  // The engine numbers auto-increment fields itself.
  bool ReadOnly() const { return dataType_ == ftAutoInc; }

  bool IsNull() const;
  // NULL reads as the empty string; a boolean as "True" or "False".
  std::string AsString() const;
  // NULL reads as 0; a string that is not a number fails with EConvertError.
  int AsInteger() const;
  // NULL reads as false.
  bool AsBoolean() const;

  // Writing needs the table in edit or insert mode ("Dataset not in edit or insert mode").
  // A string longer than the field is cut to Size() characters; an empty string makes the field
  // NULL. Writing the value the field holds already does not count as a change.
  void SetAsString(const std::string& value);
  void SetAsInteger(int value);
  void SetAsBoolean(bool value);
  // Makes the field NULL.
  void Clear();

 private:
  TDBISAMTable* dataSet_;
  int index_;
  std::string fieldName_;
  TFieldType dataType_;
  int size_;
};
