// What a resource asks of the document that holds it, so that the resources sit below
// the document model: the container its archived bytes live in, and whether decoded
// objects are kept in memory rather than dropped to save it.
#pragma once

namespace orv {

class TsdStorage;

class IResourceOwner {
public:
  virtual TsdStorage* Storage() const = 0;           // nullptr while there is none
  virtual bool KeepsDecodedResources() const = 0;   // speed over memory

protected:
  ~IResourceOwner() = default;
};

}  // namespace orv
