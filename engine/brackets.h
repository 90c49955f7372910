// Guards for the counting brackets of a document or a shape, so that every opening call
// meets its closing call however a scope is left; the flags a call holds for its length
// are the scope guards of platform/rtl/scope.h.
//
// The opening call runs in the constructor (when it raises, nothing is open and nothing
// closes). The closing call runs once. Close() runs it on the normal way out and lets it
// raise, as a plain call would: "EndUpdate called more often than BeginUpdate", or what
// a handler of an event it releases throws. The destructor closes a bracket still open,
// on an exception or on any way out without Close(), and swallows what the closing call
// raises there: a destructor must not throw, and while a failure unwinds it is that
// failure that goes on.
#pragma once

#include <utility>

#include "platform/rtl/scope.h"

namespace orv {

template <class Owner, auto Begin, auto End> class TBracket {
public:
  template <class... Args>
  explicit TBracket(Owner& owner, Args&&... args) : FEnd(Open(owner, std::forward<Args>(args)...)) {}
  void Close() { FEnd.Close(); }

private:
  struct TEnd {
    Owner* FOwner;
    void operator()() const { (FOwner->*End)(); }
  };
  // Opens before the closing guard exists, so that a failed opening closes nothing.
  template <class... Args> static TEnd Open(Owner& owner, Args&&... args) {
    (owner.*Begin)(std::forward<Args>(args)...);
    return {&owner};
  }
  TScopeExit<TEnd> FEnd;
};

// BeginUpdate / EndUpdate of a document or a shape: events held back until the end.
template <class Owner> class TUpdateBracket : public TBracket<Owner, &Owner::BeginUpdate, &Owner::EndUpdate> {
  using TBracket<Owner, &Owner::BeginUpdate, &Owner::EndUpdate>::TBracket;
};
template <class Owner> TUpdateBracket(Owner&) -> TUpdateBracket<Owner>;

// BeginUndo / EndUndo: one undo step. A shape's group goes to the document it has at
// each of the two calls.
template <class Owner> class TUndoGroup : public TBracket<Owner, &Owner::BeginUndo, &Owner::EndUndo> {
  using TBracket<Owner, &Owner::BeginUndo, &Owner::EndUndo>::TBracket;
};
template <class Owner> TUndoGroup(Owner&) -> TUndoGroup<Owner>;

// DisableUndo / EnableUndo: nothing recorded meanwhile.
template <class Owner> class TUndoDisabled : public TBracket<Owner, &Owner::DisableUndo, &Owner::EnableUndo> {
  using TBracket<Owner, &Owner::DisableUndo, &Owner::EnableUndo>::TBracket;
};
template <class Owner> TUndoDisabled(Owner&) -> TUndoDisabled<Owner>;

// PauseRecording / ResumeRecording: nothing filed in the undo or the redo list.
template <class Owner>
class TRecordingPaused : public TBracket<Owner, &Owner::PauseRecording, &Owner::ResumeRecording> {
  using TBracket<Owner, &Owner::PauseRecording, &Owner::ResumeRecording>::TBracket;
};
template <class Owner> TRecordingPaused(Owner&) -> TRecordingPaused<Owner>;

// BeginWorking (Cursor) / EndWorking: the cursor shows until the outermost one ends.
template <class Owner> class TWorkingBracket : public TBracket<Owner, &Owner::BeginWorking, &Owner::EndWorking> {
  using TBracket<Owner, &Owner::BeginWorking, &Owner::EndWorking>::TBracket;
};
template <class Owner, class Cursor> TWorkingBracket(Owner&, Cursor) -> TWorkingBracket<Owner>;

// BeginPrinting / EndPrinting: no screen painting meanwhile.
template <class Owner> class TPrintingBracket : public TBracket<Owner, &Owner::BeginPrinting, &Owner::EndPrinting> {
  using TBracket<Owner, &Owner::BeginPrinting, &Owner::EndPrinting>::TBracket;
};
template <class Owner> TPrintingBracket(Owner&) -> TPrintingBracket<Owner>;

}  // namespace orv
