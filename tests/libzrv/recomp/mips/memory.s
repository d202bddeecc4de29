# Loads and stores, aligned and unaligned, at every byte offset of a
# 16-byte pattern. Lines: name initial-or-value offset result(s).
        .include "harness.inc"

        .data
        .align  3
pattern:
        .byte   0x80, 0x91, 0xa2, 0xb3, 0xc4, 0xd5, 0xe6, 0xf7
        .byte   0x08, 0x19, 0x2a, 0x3b, 0x4c, 0x5d, 0x6e, 0x7f
scratch:
        .space  16
initials:
        .dword  0, -1, 0x0123456789abcdef, 0xffffffff89abcdef
initials_end:
values:
        .dword  0x1122334455667788, 0xffffffff99aabbcc
values_end:

        .text
# A load at an offset of the pattern: $10 starts as the initial value.
        .macro  LOADS op, offsets:vararg
        .irp    off, \offsets
        SINGLE  \op, \off, 1, "or $10, $8, $0", "\op $10, \off($22)"
        .endr
        .endm

# A store at an offset of a fresh copy of the pattern: prints both
# doublewords of the copy.
        .macro  STORES op, offsets:vararg
        .irp    off, \offsets
        SINGLE  \op, \off, 2, "jal refill", "\op $8, \off($23)", "jal reread"
        .endr
        .endm

        .globl  __start
__start:
        la      $22, pattern
        la      $23, scratch
        NAME    pattern
        ld      $10, 0($22)
        HEX     $10
        ld      $10, 8($22)
        HEX     $10
        jal     emit_nl

        TABLES  initials, initials
        LOADS   lb, 0, 1, 2, 3, 4, 5, 6, 7
        LOADS   lbu, 0, 1, 2, 3, 4, 5, 6, 7
        LOADS   lh, 0, 2, 4, 6, 8, 14
        LOADS   lhu, 0, 2, 4, 6, 8, 14
        LOADS   lw, 0, 4, 8, 12
        LOADS   lwu, 0, 4, 8, 12
        LOADS   ld, 0, 8
        LOADS   lwl, 0, 1, 2, 3, 4, 5, 6, 7
        LOADS   lwr, 0, 1, 2, 3, 4, 5, 6, 7
        LOADS   ldl, 0, 1, 2, 3, 4, 5, 6, 7, 8, 15
        LOADS   ldr, 0, 1, 2, 3, 4, 5, 6, 7, 8, 15

        TABLES  values, values
        STORES  sb, 0, 1, 2, 3, 7
        STORES  sh, 0, 2, 4, 6
        STORES  sw, 0, 4, 8
        STORES  sd, 0, 8
        STORES  swl, 0, 1, 2, 3, 4, 5, 6, 7
        STORES  swr, 0, 1, 2, 3, 4, 5, 6, 7
        STORES  sdl, 0, 1, 2, 3, 4, 5, 6, 7, 8, 15
        STORES  sdr, 0, 1, 2, 3, 4, 5, 6, 7, 8, 15
        jal     finish

# Copy the pattern into scratch; reread scratch into $10, $11.
refill:
        ld      $24, 0($22)
        sd      $24, 0($23)
        ld      $24, 8($22)
        sd      $24, 8($23)
        jr      $31
reread:
        ld      $10, 0($23)
        ld      $11, 8($23)
        jr      $31
