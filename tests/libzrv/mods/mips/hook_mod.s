# A recompiled test mod: hook callbacks and replacements of the test game's
# functions. One section, linked at 0x80F00000; functions at fixed offsets.
        .set noreorder
        .set noat
        .text
        .org 0x00               # start hook: stores 7 at 0x80100000
        lui     $t0, 0x8010
        li      $t1, 7
        sw      $t1, 0($t0)
        jr      $ra
        nop
        .org 0x20               # return hook: the hooked function's result to 0x80100004
        addiu   $sp, $sp, -24
        sw      $ra, 20($sp)
        jal     0               # import 0: zrvhook_get_return_s32
        nop
        lui     $t0, 0x8010
        sw      $v0, 4($t0)
        lw      $ra, 20($sp)
        jr      $ra
        addiu   $sp, $sp, 24
        .org 0x60               # replacement: a0 * 4
        jr      $ra
        sll     $v0, $a0, 2
        .org 0x70               # replacement: 99
        jr      $ra
        li      $v0, 99
        .org 0x80               # counts its calls at 0x80100008
        lui     $t0, 0x8010
        lw      $t1, 8($t0)
        addiu   $t1, $t1, 1
        jr      $ra
        sw      $t1, 8($t0)
        .org 0xA0               # waits for ever: a branch to itself
1:      b       1b
        nop
        .org 0xB0
