# Integer instruction groups over tables of edge operands.
        .include "harness.inc"

        .data
        .align  3
# Sign-extended 32-bit values: the only defined inputs of the word forms.
words:
        .dword  0, 1, 2, -1, -2, 0x7fffffff, -0x80000000, 0x7fff, 0x8000
        .dword  0xffff, 0x12345678, -0x12345679, 0x55555555, -0x55555556, 7, -7
words_end:
# Arbitrary 64-bit values.
dwords:
        .dword  0, 1, -1, 0x7fffffff, 0xffffffff80000000, 0x0000000180000000
        .dword  0x00000000ffffffff, 0x7fffffffffffffff, 0x8000000000000000
        .dword  0x0123456789abcdef, 0xfedcba9876543210, 0x00000000fffffffe
        .dword  -7, 3, 0x100000000, 0xffffffff00000000
dwords_end:
# Shift counts for the variable shifts (only the low bits count).
counts:
        .dword  0, 1, 4, 15, 16, 31, 32, 33, 63, 64, -1
counts_end:

        .text
        .globl  __start
__start:
        TABLES  words, words
        RR      addu
        RR      subu
        RR      slt
        RR      sltu
        MD      mult, 0
        MD      multu, 0
        MD      div, 1
        MD      divu, 1

        TABLES  dwords, dwords
        RR      daddu
        RR      dsubu
        RR      and
        RR      or
        RR      xor
        RR      nor
        RR      slt
        RR      sltu
        MD      dmult, 0
        MD      dmultu, 0
        MD      ddiv, 1
        MD      ddivu, 1

        TABLES  words, counts
        PAIRS   sllv, 1, 0, "sllv $10, $8, $9"
        PAIRS   srlv, 1, 0, "srlv $10, $8, $9"
        PAIRS   srav, 1, 0, "srav $10, $8, $9"
        TABLES  dwords, counts
        PAIRS   sllv, 1, 0, "sllv $10, $8, $9"
        PAIRS   dsllv, 1, 0, "dsllv $10, $8, $9"
        PAIRS   dsrlv, 1, 0, "dsrlv $10, $8, $9"
        PAIRS   dsrav, 1, 0, "dsrav $10, $8, $9"

        TABLES  words, words
        .irp    sa, 0, 1, 4, 16, 31
        RI      sll, \sa
        RI      srl, \sa
        RI      sra, \sa
        .endr
        .irp    imm, 0, 1, -1, 0x7fff, -0x8000
        RI      addiu, \imm
        RI      slti, \imm
        RI      sltiu, \imm
        .endr
        SINGLE  lui, 0x8000, 1, "lui $10, 0x8000"
        SINGLE  lui, 0x7fff, 1, "lui $10, 0x7fff"
        SINGLE  lui, 0xffff, 1, "lui $10, 0xffff"

        TABLES  dwords, dwords
        RI      sll, 0
        RI      sll, 4
        .irp    sa, 0, 1, 4, 31
        RI      dsll, \sa
        RI      dsrl, \sa
        RI      dsra, \sa
        RI      dsll32, \sa
        RI      dsrl32, \sa
        RI      dsra32, \sa
        .endr
        .irp    imm, 0, 1, 0x7fff, 0x8000, 0xffff
        RI      andi, \imm
        RI      ori, \imm
        RI      xori, \imm
        .endr
        .irp    imm, 0, 1, -1, 0x7fff, -0x8000
        RI      daddiu, \imm
        RI      slti, \imm
        RI      sltiu, \imm
        .endr
        jal     finish
