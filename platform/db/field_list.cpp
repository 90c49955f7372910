/*
 * Sorts a statement's column names and finds one by binary search, ignoring case. LoadFields and
 * FindField must order names by the same LessNoCase, or the search would miss columns. LoadFields
 * also invalidates the fields handed out before it.
 */
#include "platform/db/field_list.h"

#include <algorithm>
#include <strings.h>

namespace orv {

namespace {

bool LessNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

class TFieldList final : public iFieldList {
public:
  explicit TFieldList(const TDbStatement& statement) : FStatement(statement) { LoadFields(); }

  const TDbField& FieldByName(const std::string& name) const override {
    if (const TDbField* field = FindField(name)) return *field;
    throw EDatabaseError("Field '" + name + "' not found");
  }

  const TDbField* FindField(const std::string& name) const override {
    const auto at = std::lower_bound(FFields.begin(), FFields.end(), name,
                                     [](const TDbField& f, const std::string& n) { return LessNoCase(f.Name, n); });
    // The search stops at the first name not below the wanted one: with id and Path, "name" stops
    // at Path and this test rejects it.
    return at != FFields.end() && strcasecmp(at->Name.c_str(), name.c_str()) == 0 ? &*at : nullptr;
  }

  void LoadFields() override {
    FFields.clear();
    for (int i = 0; i < FStatement.ColumnCount(); ++i) FFields.push_back({FStatement.ColumnName(i), i});
    // Stable, so of columns with the same name the leftmost is found.
    std::stable_sort(FFields.begin(), FFields.end(),
                     [](const TDbField& a, const TDbField& b) { return LessNoCase(a.Name, b.Name); });
  }

private:
  const TDbStatement& FStatement;
  std::vector<TDbField> FFields;
};

}  // namespace

std::shared_ptr<iFieldList> CreateFieldList(const TDbStatement& statement) {
  return std::make_shared<TFieldList>(statement);
}

}  // namespace orv
