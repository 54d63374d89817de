# Instructions executed, from qemu's log of translated blocks (in_asm) and of
# every block executed (exec, nochain): each execution adds its block's length.
function key(hex) { sub(/^0x/, "", hex); sub(/:$/, "", hex); sub(/^0+/, "", hex); return hex }
/^IN:/ { inblock = 1; pc = ""; n = 0; next }
inblock && /^0x/ { if (pc == "") pc = key($1); n++; next }
inblock { if (pc != "") length_of[pc] = n; inblock = 0 }
/^Trace/ {
  split($4, f, "/")
  k = key(f[2])
  if (k in length_of) total += length_of[k]; else missing++
}
END { printf "%d %d\n", total, missing + 0 }
