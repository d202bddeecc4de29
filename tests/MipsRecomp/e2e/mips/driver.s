# Runs the semantics fixtures on a CPU model, one case per input block read
# from standard input: the function's address, flags (bit 0: $4 is the data
# area), the 32 general and 32 floating-point registers and 64 bytes of data
# memory. Prints "data <address>" once, then per case "case", the registers
# and the data area after the call, in hexadecimal.
        .include "harness.inc"

        .equ    SYS_READ, 6000
        .equ    BLOCK, 8 + 8 + 256 + 256 + 64

        .bss
        .align  4
in_block:  .space  BLOCK
out_block: .space  512
        .align  4
data_area: .space  64

        .text
        .globl  __start
__start:
        NAME    "data"
        la      $4, data_area
        jal     emit_hex
        jal     emit_nl
next_case:
        # read(0, in_block, BLOCK); fewer bytes ends the run
        li      $4, 0
        la      $5, in_block
        li      $6, BLOCK
        li      $2, SYS_READ
        syscall
        li      $6, BLOCK
        bne     $2, $6, done
        .set    noat
        .set    noreorder
        # data memory
        la      $26, in_block
        la      $27, data_area
        .irp    i, 0, 8, 16, 24, 32, 40, 48, 56
        ld      $1, 528+\i($26)
        sd      $1, \i($27)
        .endr
        # floating-point registers
        .irp    n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
        ldc1    $f\n, 272+8*\n($26)
        .endr
        # general registers but $26, $27, $29 and $31
        .irp    n, 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,28,30
        ld      $\n, 16+8*\n($26)
        .endr
        ld      $27, 8($26)
        andi    $27, $27, 1
        beq     $27, $0, 1f
        nop
        lui     $4, %hi(data_area)
        addiu   $4, $4, %lo(data_area)
1:      ld      $27, 0($26)
        jalr    $31, $27
        nop
        lui     $26, %hi(out_block)
        addiu   $26, $26, %lo(out_block)
        # not the stack pointer: where the model puts the stack varies with the environment
        .irp    n, 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,28,30
        sd      $\n, 8*\n($26)
        .endr
        .irp    n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
        sdc1    $f\n, 256+8*\n($26)
        .endr
        .set    reorder
        .set    at
        NAME    "case"
        li      $16, 0
2:      la      $17, out_block
        addu    $17, $17, $16
        ld      $4, 0($17)
        jal     emit_hex
        addiu   $16, $16, 8
        li      $17, 512
        bne     $16, $17, 2b
        li      $16, 0
3:      la      $17, data_area
        addu    $17, $17, $16
        ld      $4, 0($17)
        jal     emit_hex
        addiu   $16, $16, 8
        li      $17, 64
        bne     $16, $17, 3b
        jal     emit_nl
        b       next_case
done:
        jal     finish

        .include "semantics.s"
