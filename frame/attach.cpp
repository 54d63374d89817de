#include "frame/attach.h"

// Every slot keeps its scalar default.
extern "C" void AttachProcess(void) {}
