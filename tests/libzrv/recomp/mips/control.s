# Control-flow snippets: delay slots, likely branches, a jump table, a tail
# call and computed calls. The translated forms of the same snippets are in
# control_flow_test.cpp. Lines: name inputs v0 (and a0 after the call).
        .include "harness.inc"

        .data
        .align  3
# Computed-call targets by index.
targets:
        .word   callee_add, callee_neg
jump_table:
        .word   case0, case1, case2

        .text
# CALL name, snippet, a0, a1, a2: print name a0 a1 a2 v0 a0-after.
        .macro  CALL name, snippet, a0, a1, a2
        li      $4, \a0
        li      $5, \a1
        li      $6, \a2
        or      $16, $4, $0
        or      $17, $5, $0
        or      $18, $6, $0
        jal     \snippet
        or      $19, $2, $0
        or      $20, $4, $0
        NAME    \name
        HEX     $16
        HEX     $17
        HEX     $18
        HEX     $19
        HEX     $20
        jal     emit_nl
        .endm

        .globl  __start
__start:
        CALL    delay, delay_overwrite, 1, 1, 0
        CALL    delay, delay_overwrite, 1, 2, 0
        CALL    delay, delay_overwrite, 2, 1, 0
        CALL    delay, delay_overwrite, 0x7fffffff, 0x7fffffff, 0
        CALL    delay, delay_overwrite, -1, 0, 0
        CALL    likely, likely, 1, 2, 1
        CALL    likely, likely, 1, 1, 1
        CALL    likely, likely, 1, 1, 0
        CALL    likely, likely, 1, 2, 0
        CALL    jtable, jtable, 0, 0, 0
        CALL    jtable, jtable, 1, 0, 0
        CALL    jtable, jtable, 2, 0, 0
        CALL    tail, tail, 5, 0, 0
        CALL    tail, tail, -9, 0, 0
        CALL    computed, computed, 0, 7, 0
        CALL    computed, computed, 1, 7, 0
        CALL    computed, computed, 1, -0x80000000, 0
        jal     finish

        .set    noreorder
        .set    noat
# v0 = (taken ? 0x20 : 0x10) + a0 + 1; the delay slot bumps the compared a0.
delay_overwrite:
        beq     $4, $5, 1f
        addiu   $4, $4, 1
        li      $2, 0x10
        jr      $31
        daddu   $2, $2, $4
1:      li      $2, 0x20
        jr      $31
        daddu   $2, $2, $4

# Likely branch; a2 = 0 enters its delay slot through another branch.
likely:
        li      $2, 0
        beq     $6, $0, 2f
        nop
        bnel    $4, $5, 1f
2:      addiu   $2, $2, 5
        addiu   $2, $2, 0x100
1:      jr      $31
        addiu   $2, $2, 0x1000

# Jump through a three-entry table at the index a0.
jtable:
        sll     $8, $4, 2
        lui     $1, %hi(jump_table)
        addu    $1, $1, $8
        lw      $8, %lo(jump_table)($1)
        jr      $8
        nop
case0:  b       join
        li      $2, 0x11
case1:  b       join
        li      $2, 0x22
case2:  li      $2, 0x33
join:   jr      $31
        daddu   $2, $2, $4

# Tail call: callee_add returns to tail's caller.
tail:
        addiu   $4, $4, 3
        j       callee_add
        sll     $4, $4, 1

callee_add:
        jr      $31
        addiu   $2, $4, 0x40

callee_neg:
        jr      $31
        subu    $2, $0, $4

# Computed call of targets[a0] with a0 = a1 + 1 (set in the delay slot);
# returns twice the callee's v0.
computed:
        addiu   $29, $29, -16
        sd      $31, 0($29)
        sll     $8, $4, 2
        lui     $1, %hi(targets)
        addu    $1, $1, $8
        lw      $25, %lo(targets)($1)
        jalr    $25
        addiu   $4, $5, 1
        ld      $31, 0($29)
        addiu   $29, $29, 16
        jr      $31
        addu    $2, $2, $2
        .set    at
        .set    reorder
