# Floating-point conversions, arithmetic and compares in every rounding
# mode (FR set: every register stands alone). NaN results and
# out-of-range conversions are left out: the architecture leaves them to
# the implementation.
        .include "harness.inc"

        .data
        .align  3
# Singles (low word); the first ones convert inside the 32-bit range.
singles:
singles_w:
        .dword  0x00000000
        .dword  0x80000000
        .dword  0x3f000000
        .dword  0xbf000000
        .dword  0x3fc00000
        .dword  0x40200000
        .dword  0xc0200000
        .dword  0x40600000
        .dword  0xc0600000
        .dword  0x3eaaaaab
        .dword  0x47f12065
        .dword  0x4e6e6b28
        .dword  0xce6e6b28
        .dword  0x4effffff
        .dword  0xcf000000
        .dword  0x4b800000
singles_w_end:
        .dword  0x58635fa9
        .dword  0xd8635fa9
        .dword  0x59800000
        .dword  0x0e736390
singles_end:
# Doubles; the first ones convert inside the 32-bit range.
doubles:
doubles_w:
        .dword  0x0000000000000000
        .dword  0x8000000000000000
        .dword  0x3fe0000000000000
        .dword  0xbfe0000000000000
        .dword  0x3ff8000000000000
        .dword  0x4004000000000000
        .dword  0xc004000000000000
        .dword  0x400c000000000000
        .dword  0xc00c000000000000
        .dword  0x3fd5555555555555
        .dword  0x41dfffffffc00000
        .dword  0x41dfffffffa00000
        .dword  0xc1e0000000000000
        .dword  0xc1e0000000000000
        .dword  0x40fe240c9fbe76c9
        .dword  0x41cdcd6500400000
doubles_w_end:
        .dword  0x430c6bf526340004
        .dword  0xc30c6bf526340004
        .dword  0x4330000000000000
        .dword  0x432ff973cafa8000
doubles_end:
# Doubles narrowed to singles: ties, overflow and underflow.
narrowing:
        .dword  0x3fb999999999999a
        .dword  0x3fd5555555555555
        .dword  0x47effffff0000000
        .dword  0xc7effffff0000000
        .dword  0x3ff0000010000000
        .dword  0xbff0000010000000
        .dword  0x358dee7a4ad4b81f
        .dword  0xb58dee7a4ad4b81f
narrowing_end:
# Compare operands, with infinities, a negative zero and a NaN.
compares:
        .dword  0x3f800000
        .dword  0x40000000
        .dword  0xbf800000
        .dword  0x00000000
        .dword  0x80000000
        .dword  0x7f800000
        .dword  0xff800000
        .dword  0x7fbfffff
compares_end:
# Operands of the arithmetic: inexact results, ties and overflow.
arith_s:
        .dword  0x3f800000
        .dword  0x40400000
        .dword  0xc0e00000
        .dword  0x3dcccccd
        .dword  0x4b800000
        .dword  0x7f61b1e6
        .dword  0xbb23d70a
        .dword  0x3eaaaaab
arith_s_end:
arith_d:
        .dword  0x3ff0000000000000
        .dword  0x4008000000000000
        .dword  0xc01c000000000000
        .dword  0x3fb999999999999a
        .dword  0x4340000000000000
        .dword  0x7feab36d48e1acf0
        .dword  0xbf647ae147ae147b
        .dword  0x3fd5555555555555
arith_d_end:
ints:
        .dword  0
        .dword  1
        .dword  -1
        .dword  0x7fffffff
        .dword  -0x80000000
        .dword  16777217
        .dword  -16777217
        .dword  0x1234567
        .dword  2147483583
ints_end:
longs:
        .dword  0
        .dword  1
        .dword  -1
        .dword  0x7fffffffffffffff
        .dword  0x8000000000000000
        .dword  0x20000000000001
        .dword  -0x20000000000001
        .dword  9007199254740993
        .dword  0x7fffff8000000001
        .dword  0x123456789
longs_end:
modes:
        .dword  0
        .dword  1
        .dword  2
        .dword  3
modes_end:

        .text
# One-operand form in rounding mode rm; load/store move the operand and the
# result (mtc1/mfc1 for 32-bit views, dmtc1/dmfc1 for 64-bit ones).
        .macro  FUN op, load, store
        .irp    rm, 0, 1, 2, 3
        SINGLE  \op, \rm, 1, "ctc1 $9, $31", "\load $8, $f2", "\op $f4, $f2", "\store $10, $f4"
        .endr
        .endm

# Two-operand form in rounding mode rm: named op:rm.
        .macro  FBIN op, load, store
        .irp    rm, 0, 1, 2, 3
        li      $24, \rm
        ctc1    $24, $31
        PAIRS   "\op:\rm", 1, 0, "\load $8, $f2", "\load $9, $f3", "\op $f4, $f2, $f3", "\store $10, $f4"
        .endr
        .endm

# Compare: the condition bit (control register 31, bit 23).
        .macro  FCMP op, load
        PAIRS   \op, 1, 0, "\load $8, $f2", "\load $9, $f3", "\op $f2, $f3", "cfc1 $10, $31", "srl $10, $10, 23", "andi $10, $10, 1"
        .endm

        .globl  __start
__start:
        TABLES  modes, modes
        SINGLE  cfc1, 0, 1, "ctc1 $8, $31", "cfc1 $10, $31"

        TABLES  singles_w, singles_w
        FUN     cvt.w.s, mtc1, mfc1
        FUN     trunc.w.s, mtc1, mfc1
        TABLES  singles, singles
        FUN     cvt.l.s, mtc1, dmfc1
        FUN     trunc.l.s, mtc1, dmfc1
        FUN     cvt.d.s, mtc1, dmfc1
        FUN     sqrt.s, mtc1, mfc1
        FUN     neg.s, mtc1, mfc1
        FUN     abs.s, mtc1, mfc1
        TABLES  arith_s, arith_s
        FBIN    add.s, mtc1, mfc1
        FBIN    sub.s, mtc1, mfc1
        FBIN    mul.s, mtc1, mfc1
        FBIN    div.s, mtc1, mfc1

        TABLES  doubles_w, doubles_w
        FUN     cvt.w.d, dmtc1, mfc1
        FUN     trunc.w.d, dmtc1, mfc1
        TABLES  doubles, doubles
        FUN     cvt.l.d, dmtc1, dmfc1
        FUN     trunc.l.d, dmtc1, dmfc1
        FUN     sqrt.d, dmtc1, dmfc1
        TABLES  narrowing, narrowing
        FUN     cvt.s.d, dmtc1, mfc1
        TABLES  arith_d, arith_d
        FBIN    add.d, dmtc1, dmfc1
        FBIN    mul.d, dmtc1, dmfc1
        FBIN    div.d, dmtc1, dmfc1

        TABLES  ints, ints
        FUN     cvt.s.w, mtc1, mfc1
        FUN     cvt.d.w, mtc1, dmfc1
        TABLES  longs, longs
        FUN     cvt.s.l, dmtc1, mfc1
        FUN     cvt.d.l, dmtc1, dmfc1

        TABLES  compares, compares
        FCMP    c.eq.s, mtc1
        FCMP    c.lt.s, mtc1
        FCMP    c.le.s, mtc1
        FCMP    c.un.s, mtc1
        jal     finish
