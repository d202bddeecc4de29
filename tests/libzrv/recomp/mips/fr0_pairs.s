# FR clear (o32, 32-bit FPU registers): odd registers are the high halves
# of the even-odd pairs that doubles occupy. Lines: name inputs results.
        .equ    WORD32, 1
        .include "harness.inc"

        .data
        .align  3
buf:    .space  8

        .text
# Print name, $8, $9, $10 and $11 as one line.
        .macro  LINE name
        NAME    \name
        HEX     $8
        HEX     $9
        HEX     $10
        HEX     $11
        jal     emit_nl
        .endm

# "pair": lo -> $f0, hi -> $f1, then $f2 = $f0 + $f0 as a double.
        .macro  PAIR lo, hi
        li      $8, \lo
        li      $9, \hi
        mtc1    $8, $f0
        mtc1    $9, $f1
        add.d   $f2, $f0, $f0
        mfc1    $10, $f2
        mfc1    $11, $f3
        LINE    pair
        .endm

# "sdc1": lo -> $f4, hi -> $f5, stored as a doubleword: the words in memory.
        .macro  STORE lo, hi
        li      $8, \lo
        li      $9, \hi
        mtc1    $8, $f4
        mtc1    $9, $f5
        la      $12, buf
        sdc1    $f4, 0($12)
        lw      $10, 0($12)
        lw      $11, 4($12)
        LINE    sdc1
        .endm

# "ldc1": words w0, w1 in memory loaded as a doubleword into $f6/$f7.
        .macro  LOAD w0, w1
        li      $8, \w0
        li      $9, \w1
        la      $12, buf
        sw      $8, 0($12)
        sw      $9, 4($12)
        ldc1    $f6, 0($12)
        mfc1    $10, $f6
        mfc1    $11, $f7
        LINE    ldc1
        .endm

# "cvt.d.s": single in $f8 widened into the pair $f10/$f11, then narrowed
# back from the pair into $f13's even partner $f12 and moved to odd $f13.
        .macro  WIDEN s
        li      $8, \s
        mtc1    $8, $f8
        cvt.d.s $f10, $f8
        cvt.s.d $f12, $f10
        mfc1    $9, $f12
        mtc1    $9, $f13
        mfc1    $10, $f10
        mfc1    $11, $f11
        mfc1    $9, $f13
        LINE    cvt.d.s
        .endm

        .globl  __start
__start:
        PAIR    0x00000000, 0x3ff80000
        PAIR    0x00000001, 0x40000000
        PAIR    0xffffffff, 0xbfefffff
        STORE   0x11223344, 0x3ff00000
        STORE   0x89abcdef, 0x01234567
        LOAD    0x3ff00000, 0x00000001
        LOAD    0xc0000000, 0x55555555
        WIDEN   0x3fc00000
        WIDEN   0xbeaaaaab
        jal     finish
