// One move of each shot family on the real scheduler and the process
// fibers: the fighter starts it through its move entry and routine
// dispatcher, the real move-script services, flight loop and screen tests
// drive its objects, the real hit test connects through the landed
// reaction entry into the opponent's real reaction, and both fighters end
// back in control with the pools as they were.
#include "shot_scenario_env.h"

using namespace shot_scenario;

namespace {

constexpr uint32_t kMoveRoutines = 0x800A80D0;
constexpr uint32_t kCaughtReaction = 0x8007741C;

const std::pair<uint32_t, zrv_func_t*> kRoutines[] = {
    {0x80076FF4, func_80076FF4},
    {0x80077064, func_80077064},
    {0x80077274, func_80077274},
    {0x800772E0,  func_800772E0},
    {0x8007741C, func_8007741C},
    {0x800775E0, func_800775E0},
    {0x80077690, func_80077690},
    {0x80077954, func_80077954},
    {0x800779CC, func_800779CC},
    {0x80077B84, func_80077B84},
    {0x80077C74,  func_80077C74},
    {0x80077DB8, func_80077DB8},
    {0x80077DD8, func_80077DD8},
    {0x80077DF8, func_80077DF8},
    {0x80077F2C, func_80077F2C},
    {0x80078070, func_80078070},
    {0x80078124, func_80078124},
    {0x80078230,  func_80078230},
    {0x800782C0, func_800782C0},
    {0x8007839C, func_8007839C},
    {0x800783CC, func_800783CC},
    {0x80078498, func_80078498},
    {0x80078538, func_80078538},
    {0x80078688, func_80078688},
    {0x80078730,  func_80078730},
    {0x80078784, func_80078784},
    {0x8007881C, func_8007881C},
    {0x8007893C, func_8007893C},
    {0x80078960, func_80078960},
    {0x80078984, func_80078984},
    {0x80078A58, func_80078A58},
    {0x80078A7C,  func_80078A7C},
    {0x80078AA0, func_80078AA0},
    {0x80078BBC, func_80078BBC},
    {0x80078BE0, func_80078BE0},
    {0x80078C04, func_80078C04},
    {0x80078E80, func_80078E80},
    {0x80078F6C, func_80078F6C},
    {0x80078FEC,  func_80078FEC},
    {0x80079068, func_80079068},
    {0x80079104, func_80079104},
    {0x800793CC, func_800793CC},
    {0x80079484, func_80079484},
    {0x800794F0, func_800794F0},
    {0x8007956C, func_8007956C},
    {0x8007968C,  func_8007968C},
    {0x800796E0, func_800796E0},
    {0x80079800, func_80079800},
    {0x80079880, func_80079880},
    {0x80079920, func_80079920},
    {0x800799C8, func_800799C8},
    {0x80079A5C, func_80079A5C},
    {0x80079AB4,  func_80079AB4},
    {0x80079B0C, func_80079B0C},
    {0x80079B68, func_80079B68},
    {0x80079C30, func_80079C30},
    {0x80079C80, func_80079C80},
    {0x80079CA0, func_80079CA0},
    {0x80079CC0, func_80079CC0},
    {0x80079CE4,  func_80079CE4},
    {0x80079D04, func_80079D04},
    {0x80079DE0, func_80079DE0},
    {0x80079EF4, func_80079EF4},
    {0x80079F88, func_80079F88},
    {0x80079FEC, func_80079FEC},
    {0x8007A14C, func_8007A14C},
    {0x8007A2B4,  func_8007A2B4},
    {0x8007A44C, func_8007A44C},
    {0x8007A4DC, func_8007A4DC},
    {0x8007A550, func_8007A550},
    {0x8007A570, func_8007A570},
    {0x8007A658, func_8007A658},
    {0x8007A704, func_8007A704},
    {0x8007A7E8,  func_8007A7E8},
    {0x8007A910, func_8007A910},
    {0x8007AA68, func_8007AA68},
    {0x8007AA88, func_8007AA88},
    {0x8007AAA8, func_8007AAA8},
    {0x8007AC30, func_8007AC30},
    {0x8007ADA0, func_8007ADA0},
    {0x8007AE38,  func_8007AE38},
    {0x8007AEC8, func_8007AEC8},
    {0x8007AF4C, func_8007AF4C},
    {0x8007B000, func_8007B000},
    {0x8007B094, func_8007B094},
    {kStandingHit, func_80057BEC}};

}  // namespace

namespace {

struct Move {
    const char* name;
    zrv_func_t* entry;
    uint32_t entry_address;
    uint32_t table, number, routine;  // the dispatcher's table and the routine it holds
    bool shot_in_440, effect_in_3c4;  // objects put in place before the move
    uint32_t reaction;
};

struct Outcome {
    int hit_pass = 0, passes = 0;
    uint16_t health = 0, combo_hits = 0, combo_damage = 0, defender_state = 0;
    int most_carries = 0;
    std::vector<uint16_t> connect_kinds;
    bool caught_flag = false;
    uint32_t push_speed = 0;  // the defender's +0x420: the standing hit's push-back
    uint16_t carry_mark = 0;
    std::vector<std::string> log;
};

Outcome run(const Move& mv) {
    Outcome out;
    on_fresh_thread([&] {
        fakes().reset();
        g_log.clear();
        GameMemory m;
        SchedulerRunner runner(m);
        runner.caller().call(func_8006DE14);
        for (const auto& [a, f] : kRoutines) zrv::overlays::add_loaded_function(int32_t(a), f);
        zrv::overlays::add_loaded_function(int32_t(kIdle), kit::sleeping_routine);
        zrv::overlays::add_loaded_function(int32_t(mv.entry_address), mv.entry);
        m.w(mv.table + 4 * mv.number) = mv.routine;
        m.w(kCleanReactions + 4) = mv.reaction;
        // Character 0's moves: one descriptor (box 32 x 34 ahead of the
        // object, 20 damage, clean reaction 1).
        m.w(0x800AFDB0) = kMoveTable;
        for (uint32_t k = 0; k < 40; ++k) m.w(kMoveTable + 4 * k) = kDescriptor;
        m.h(kDescriptor + 0) = 40;
        m.h(kDescriptor + 2) = -40;
        m.h(kDescriptor + 4) = 40;
        m.h(kDescriptor + 6) = 40;
        m.hu(kDescriptor + 8) = 0x0100;
        m.hu(kDescriptor + 10) = 0x1403;
        m.h(0x802576CE) = kFloor;
        place_fighters(m, 200);

        g_defender = runner.start(2, kIdle, kit::sleeping_routine);
        g_attacker = runner.start(1, mv.entry_address, mv.entry);
        link_fighters(m);
        const size_t free_objects_before = m.list(addr::kObjectFreeList, 400).size();
        // The objects the move finds in place: a shot in +0x440 at the
        // attacker's height less 20, an effect attached in +0x3C4; both
        // from the pool and in the draw list.
        std::vector<uint32_t> placed;
        for (bool want : {mv.shot_in_440, mv.effect_in_3c4}) {
            if (!want) continue;
            runner.caller().call(func_80001208);
            const uint32_t o = uint32_t(runner.caller().ctx().r2);
            m.w(o + 0x3C) = kFrameRecord;
            m.hu(o + 0x40) = 0xFFFF;
            m.h(o + 0x14) = 60;
            m.h(o + 0x18) = kFloor - 20;
            runner.caller().call(func_8000126C, {o, 0x80156A70});
            placed.push_back(o);
        }
        if (mv.shot_in_440) m.w(g_attacker + 0x440) = placed.front();
        if (mv.effect_in_3c4) m.w(g_attacker + 0x3C4) = placed.back();
        // The connecting process's kind, at the hit test's connect.
        fakes().on("func_8003DA3C", [&](uint8_t* rdram, zrv_context*) {
            out.connect_kinds.push_back(m.hu(current(rdram) + 0x40C));
        });
        const size_t free_objects_placed = m.list(addr::kObjectFreeList, 400).size();

        for (g_pass = 1; g_pass <= 400; ++g_pass) {
            runner.pass();
            // The main loop's mover: every object of the draw list by its speeds.
            for (uint32_t o : m.list(0x80156A70, 400)) {
                m.w(o + 0x14) = m.w(o + 0x14) + m.w(o + 0x0C);
                m.w(o + 0x18) = m.w(o + 0x18) + m.w(o + 0x10);
            }
            if (out.hit_pass == 0 && m.hu(kHealthP2) != 166) out.hit_pass = int(g_pass);
            out.most_carries = std::max(out.most_carries, runner.count(298));
            const bool both_back = std::count_if(g_log.begin(), g_log.end(), [](const std::string& s) {
                                       return s.rfind("attacker", 0) == 0;
                                   }) > 0 &&
                                   std::count_if(g_log.begin(), g_log.end(), [](const std::string& s) {
                                       return s.rfind("defender", 0) == 0;
                                   }) > 0;
            if (both_back && m.list(addr::kProcessListHead).size() == 2) {
                out.passes = int(g_pass);
                break;
            }
        }
        out.log = g_log;
        out.health = m.hu(kHealthP2);
        out.combo_hits = m.hu(g_defender + 0x408);
        out.combo_damage = m.hu(g_defender + 0x402);
        out.defender_state = m.hu(g_defender + 0x3F6);
        // The pools: the two fighters alone are active, every other
        // process record is free, and every object made or handed over is
        // back (the placed effect stays attached).
        EXPECT_EQ(m.list(addr::kProcessListHead).size(), 2u);
        EXPECT_EQ(m.list(addr::kProcessFreeList, 200).size(), 113u);
        const size_t kept = mv.effect_in_3c4 ? 1 : 0;
        EXPECT_EQ(m.list(addr::kObjectFreeList, 400).size(), free_objects_before - kept);
        EXPECT_EQ(free_objects_placed, free_objects_before - placed.size());
        out.caught_flag = (m.w(kDefender + 0x24) & 0x800) != 0;
        out.push_speed = m.w(g_defender + 0x420);
        out.carry_mark = m.hu(0x80156CC0);
    });
    return out;
}

std::string back(const char* who, int pass) { return std::string(who) + " back in control at pass " + std::to_string(pass); }

// The hit's pass, one connect by the move's own process, the passes at
// which the fighters are back in control (in that order), 20 damage and
// one combo hit.
void expect_move(const Outcome& r, int hit, const std::vector<std::string>& backs, uint16_t kind) {
    EXPECT_EQ(r.hit_pass, hit);
    EXPECT_EQ(r.connect_kinds, std::vector<uint16_t>{kind});
    EXPECT_EQ(r.log, backs);
    EXPECT_GT(r.passes, 0) << "the active list back to the two fighters";
    EXPECT_EQ(r.health, 166 - 20);
    EXPECT_EQ(r.combo_hits, 1u);
    EXPECT_EQ(r.combo_damage, 20u);
}

TEST(ShotScenario, ShotWithCatchCarriesTheCaughtOpponent) {
    const Outcome r = run({"catch", func_8004FA44, 0x8004FA44, kStateTable, 46, 0x80076FF4, true, false, kCaughtReaction});
    // Three close tests of 3 ticks from pass 1, then 14 flight ticks at 8
    // from 60 to the defender at 200. Caught at once, the defender shakes
    // 36 ticks, shakes 28 more while the attacker holds (the carry moved
    // the attacker into its hold two ticks after the hit), then stands 8:
    // back at 96; the carry ends at 89 when the caught state is left, and
    // the holder one tick later.
    expect_move(r, 24, {back("attacker", 90), back("defender", 96)}, 0x700);
    EXPECT_EQ(r.most_carries, 1);
    EXPECT_TRUE(r.caught_flag);
    EXPECT_EQ(r.carry_mark, 56u);
}

TEST(ShotScenario, OneMoveOfEachOtherFamilyHitsAndEndsClean) {
    struct Case {
        Move move;
        int hit;
        std::vector<std::string> backs;
        uint16_t kind;
    };
    const Case cases[] = {
        // Two close tests of 3 ticks, 14 flight ticks; 35 ticks of wind-down.
        {{"recoiling shot", func_8004FA24, 0x8004FA24, kStateTable, 44, 0x80077954, true, false, kStandingHit}, 21,
         {back("defender", 21), back("attacker", 36)}, 0x700},
        // Made at 60 - 32, 18 flight ticks at 8.
        {{"burst shot", func_8004F984, 0x8004F984, kStateTable, 39, 0x800782C0, false, false, kStandingHit}, 19,
         {back("defender", 19), back("attacker", 36)}, 0x700},
        // The head flies with the link at 8 and hits on the 14th tick while
        // the fighter waits: the pull finds no opponent to pull and ends.
        {{"link shot", func_8004F3F8, 0x8004F3F8, kMoveRoutines, 29, 0x80078A58, false, false, kStandingHit}, 15,
         {back("defender", 15), back("attacker", 16)}, 0x700},
        // 20 flight ticks at 5.6; the fighter is back after its 8 ticks.
        {{"ticking shot", func_8004F8E4, 0x8004F8E4, kStateTable, 34, 0x80079A5C, true, false, kStandingHit}, 21,
         {back("attacker", 9), back("defender", 21)}, 0x700},
        // Made after 8 ticks at 159 + 153, 10 ticks at 6.4 to the catch; it
        // rides the reacting defender, then leaves at 12.8.
        {{"runner", func_8004F864, 0x8004F864, kStateTable, 28, 0x8007A704, false, true, kStandingHit}, 19,
         {back("defender", 19), back("attacker", 33)}, 0x206},
        // Made at 60 + 6, 16 flight ticks at 6.4; 32 ticks of wind-down.
        {{"paired shot", func_8004F824, 0x8004F824, kStateTable, 27, 0x8007AA68, false, false, kStandingHit}, 17,
         {back("defender", 17), back("attacker", 33)}, 0x700},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.move.name);
        const Outcome r = run(k.move);
        expect_move(r, k.hit, k.backs, k.kind);
        EXPECT_EQ(r.push_speed, 0x33333u) << "the standing hit the reaction table names ran";
        EXPECT_FALSE(r.caught_flag);
    }
}

}  // namespace
