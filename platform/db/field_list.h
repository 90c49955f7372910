// Finds a statement's result columns by name without regard to case, as the index code
// names its fields ("path" finds Path). A list shows the columns at its creation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/database.h"

namespace orv {

struct TDbField {
  std::string Name;  // as the statement names it
  int Index = 0;     // the column to read from the statement
};

class iFieldList {
public:
  virtual ~iFieldList() = default;
  // The field of that name; "Field '<name>' not found" when there is none.
  virtual const TDbField& FieldByName(const std::string& name) const = 0;
  virtual const TDbField* FindField(const std::string& name) const = 0;
  // Empties the list and takes the statement's columns again, sorted by name.
  virtual void LoadFields() = 0;
};

// The list over statement's columns; the statement must outlive it.
std::shared_ptr<iFieldList> CreateFieldList(const TDbStatement& statement);

}  // namespace orv
