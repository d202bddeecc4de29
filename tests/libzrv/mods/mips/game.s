# The test game's code as it lies in its ROM: the MIPS form of the native
# stand-ins of the loading tests. Section 0 from ROM 0x1000 (0x80001000),
# section 1 from ROM 0x2000 (0x80002000); every function at a fixed offset.
        .set noreorder
        .set noat
        .text
section0:
        .org 0x00               # game_add: a0 + a1
        jr      $ra
        addu    $v0, $a0, $a1
        .org 0x10               # game_double: a0 * 2
        jr      $ra
        sll     $v0, $a0, 1
        .org 0x20               # game_load: the word at 0x80100000
        lui     $t0, 0x8010
        lw      $v0, 0($t0)
        jr      $ra
        nop
        .org 0x30               # game_negate: -a0
        jr      $ra
        subu    $v0, $zero, $a0
        .org 0x40               # game_host: calls into the host
        jr      $ra
        nop
        .org 0x50               # game_wait: game_block's wait
        addiu   $sp, $sp, -24
        sw      $ra, 20($sp)
        jal     0x80001070
        nop
        lw      $ra, 20($sp)
        jr      $ra
        addiu   $sp, $sp, 24
        .org 0x70               # game_block: the host's receive on an empty queue
        jr      $ra
        nop
        .org 0x1000
section1:
        .org 0x1000             # game_triple: a0 * 3
        sll     $v0, $a0, 1
        jr      $ra
        addu    $v0, $v0, $a0
        .org 0x1010
