// The unit in which the panels, the size captions and the paper captions show lengths:
// millimetres, centimetres or inches. Lengths are kept in millimetres everywhere; a
// length shown is its millimetres divided by Factor(), rounded to Decimals() digits,
// and stepped by Increment(). One instance lives for the run, owned by the main window.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace orv {

enum TDisplayUnitKind : uint8_t { duMillimetre, duCentimetre, duInch };

class TDisplayUnit {
public:
  TDisplayUnitKind Kind() const { return FKind; }
  void SetKind(TDisplayUnitKind kind);   // subscribers run once per real change
  float Factor() const;                  // millimetres per unit: 1, 10, 25.4
  int Decimals() const;                  // 2, 2, 3
  float Increment() const;               // 1, 0.1, 0.025
  int Subscribe(std::function<void()> onChange);   // returns an id
  void Unsubscribe(int id);

private:
  TDisplayUnitKind FKind = duMillimetre;
  int FNextId = 1;
  std::vector<std::pair<int, std::function<void()>>> FSubscribers;
};

}  // namespace orv
