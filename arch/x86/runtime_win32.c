/* The DLL links no C runtime; GCC may still emit calls to these for struct
 * copies and clearing loops. Built with loop-pattern recognition off, so the
 * loops below do not turn into calls of themselves. */
#include <stddef.h>

void *memcpy(void *destination, const void *source, size_t count) {
  unsigned char *d = destination;
  const unsigned char *s = source;
  while (count--) *d++ = *s++;
  return destination;
}

void *memset(void *destination, int value, size_t count) {
  unsigned char *d = destination;
  while (count--) *d++ = (unsigned char)value;
  return destination;
}
