/* What the library does when a process attaches it. */
#ifndef QUORLIN_FRAME_ATTACH_H
#define QUORLIN_FRAME_ATTACH_H

#ifdef __cplusplus
extern "C" {
#endif

/* Runs once per process, from the entry routine, before any export is reached. */
void AttachProcess(void);

#ifdef __cplusplus
}
#endif

#endif
