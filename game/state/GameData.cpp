/*
 * Carries level state between scenes in static fields. prepareLevel clears the counters, refills
 * the template list and applies the pending bonuses; getBean then draws pieces from that list, and
 * missionFulfilled compares the counters with the goals. getBean leaves the bare piece name in
 * Name, the form that getKeoCollection and loadEF look up.
 */
#include "game/state/GameData.h"

#include "game/state/CandyKinds.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/render/Picture.h"

namespace {
// A piece of no known kind bursts red.
constexpr std::string_view kUnknownKindBurst = "EF/explosionRed";
}  // namespace

void GameData::AllLoadData() { getlistIMGKEO(); }

void GameData::getlistIMGKEO() {
    listIMGKEO.clear();
    for (const auto& [path, tpl] :
         engine::Engine::current().resources().getAll<engine::ObjectTemplate>(CandyKinds::kTemplateFolder)) {
        listIMGKEO.push_back(path);
    }
}

const std::string& GameData::getBean() {
    if (listIMGKEO.empty())
        throw engine::Error("no piece templates under \"" + std::string(CandyKinds::kTemplateFolder) + "\"");
    int i = engine::Engine::current().random().range(0, static_cast<int>(listIMGKEO.size()));
    IMGKEO = listIMGKEO[static_cast<std::size_t>(i)];
    // Keeps what follows the last slash: in "Prefabs/KEO/Dau" that slash is at 11, so copying from
    // 12 gives "Dau". A path without a slash is taken whole.
    const auto slash = IMGKEO.rfind('/');
    Name.assign(IMGKEO, slash == std::string::npos ? 0 : slash + 1);
    return IMGKEO;
}

// An unknown name counts as DUA instead of failing.
GameData::KEOCOLLECTION GameData::getKeoCollection(const std::string& name) {
    const CandyKind* kind = CandyKinds::named(name);
    return kind ? kind->collection : KEOCOLLECTION::DUA;
}

std::string GameData::loadEF(const std::string& type) {
    const CandyKind* kind = CandyKinds::named(type);
    return std::string(kind ? kind->burst : kUnknownKindBurst);
}

void GameData::prepareLevel(int rows, float pieceScale) {
    Score = 0;
    NumKeo1 = 0;
    NumKeo2 = 0;
    AllLoadData();
    TypePlay = 2;
    BaseScore = 10;
    // Both bonuses are used up here: X2 raises the base from 10 to 20 once, and a TimePlay of 60
    // with a TimePlus of 15 becomes 75.
    if (X2) {
        BaseScore = BaseScore * 2;
        X2 = false;
    }
    TimePlay = TimePlay + TimePlus;
    TimePlus = 0;
    MaxRow = rows;
    KeoScale = {pieceScale, pieceScale, pieceScale};
}

bool GameData::missionFulfilled() {
    if (MissionType == MISSIONTYPE::SCORE) return Score >= TargetScore;
    // A collection level without goals is never fulfilled. Goals after the second are not looked
    // at, and the size check below keeps goals[1] from being read when there is just one.
    if (!KeoCollection || KeoCollection->empty()) return false;
    const auto& goals = *KeoCollection;
    if (goals.size() == 1) return NumKeo1 >= goals[0].Count;
    return NumKeo1 >= goals[0].Count && NumKeo2 >= goals[1].Count;
}

void GameData::resetForTests() {
    TestGame = false;
    FirstStart = true;
    NextLevel = false;
    Mute = false;
    TimePlay = 0;
    TimePlus = 0;
    X2 = false;
    Level = 0;
    MissionType = MISSIONTYPE::COLLECTION;
    TargetScore = 0;
    KeoCollection.reset();
    NumKeo1 = 0;
    NumKeo2 = 0;
    Keo1.reset();
    Keo2.reset();
    TypePlay = 0;
    MaxRow = 0;
    listIMGKEO.clear();
    IMGKEO.clear();
    Name.clear();
    TargetCombo = {};
    Score = 0;
    BaseScore = 0;
    vecReset = {};
    KeoScale = {};
    ScreenShot.reset();
}
