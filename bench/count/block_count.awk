# Instructions executed between the first runs of the blocks at `begin` and
# at `end` (hexadecimal addresses), from qemu's log: with single=1 every
# "Trace" line is one instruction (-singlestep); otherwise each is a block
# translated earlier (in_asm, which gives its length) and run once (exec,
# nochain), and adds that block's length.
function key(hex) { sub(/^0x/, "", hex); sub(/:$/, "", hex); sub(/^0+/, "", hex); return tolower(hex) }
BEGIN { begin = key(begin); end = key(end) }
/^IN:/ { inblock = 1; pc = ""; n = 0; next }
inblock && /^0x/ { if (pc == "") pc = key($1); n++; next }
inblock { if (pc != "") length_of[pc] = n; inblock = 0 }
/^Trace/ {
  split($4, f, "/")
  k = key(f[2])
  if (k == begin) counting = 1
  if (k == end) counting = 0
  if (!counting) next
  if (single) total++
  else if (k in length_of) total += length_of[k]
  else missing++
}
# %.0f: mawk's %d stops at 2^31 - 1, which a long exponentiation passes.
END { printf "%.0f %.0f\n", total, missing + 0 }
