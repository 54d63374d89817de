#include "frame/attach.h"
#include "quorlin.h"

namespace {
constexpr uint32_t kProcessAttach = 1;
bool attached = false;
}  // namespace

// The DLL's entry point (the loader calls it under its own lock) and,
// natively, what the load-time constructor calls. Attach work runs at most
// once per process, whoever calls with reason 1 again.
extern "C" int32_t QUORLIN_STDCALL LibraryAttach(void *, uint32_t reason, void *) {
  if (reason == kProcessAttach && !attached) {
    attached = true;
    AttachProcess();
  }
  return 1;
}
