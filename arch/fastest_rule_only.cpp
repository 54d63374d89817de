// The processor families with no selection rule of their own: the frame's
// fastest-runnable rule decides, and nothing else is told of.
#include "frame/attach.h"

#if QUORLIN_ARCH_X86
#error "x86 brings the DLL's rule (arch/x86/three_dnow_rule.cpp)"
#endif

extern "C" {

const RuleHooks *FamilyRuleHooks(enum SelectionRule) { return nullptr; }

enum SelectionRule LiveSelectionRule(void) { return kRuleFastestRunnable; }

const char *LiveRuleVerdict(const CpuFeatures *) { return ""; }

const char *OtherBuildsRule(const CpuFeatures *) { return nullptr; }

}  // extern "C"
