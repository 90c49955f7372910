// Resamplers: how a bitmap is read at fractional positions when it is stretched or
// transformed. The bitmap owns one; the default is nearest neighbour.
#pragma once

#include <memory>

namespace orv {

class TBitmap32;

class TCustomResampler {
public:
  virtual ~TCustomResampler() = default;
  virtual std::unique_ptr<TCustomResampler> Clone() const = 0;
  virtual const char* ClassName() const = 0;
};

class TNearestResampler : public TCustomResampler {
public:
  std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TNearestResampler>(); }
  const char* ClassName() const override { return "TNearestResampler"; }
};

}  // namespace orv
