// The level state shared by every scene: what the level map hands to the board,
// what the board hands to the end-of-level panel, and a few menu flags. It lives
// for the whole process and is never stored. Its fields are public and static on
// purpose: every scene's controllers read and write them directly, as the game always has.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Sprite;
struct Picture;
}  // namespace engine

class GameData {
  public:
    enum class MISSIONTYPE : int { COLLECTION = 0, SCORE = 1 };
    enum class KEOCOLLECTION : int { DAU = 0, DUA = 1, OT = 2, TAO = 3, HANH = 4, NGO = 5 };

    // One collection goal of a level.
    struct Collection {
        Collection() = default;
        explicit Collection(KEOCOLLECTION kind) : KeoCollection(kind), Count(0) {}
        Collection(KEOCOLLECTION kind, int count) : KeoCollection(kind), Count(count) {}
        KEOCOLLECTION KeoCollection = KEOCOLLECTION::DAU;
        int Count = 0;
    };

    static inline bool TestGame = false;
    static inline bool FirstStart = true;
    static inline bool NextLevel = false;
    static inline bool Mute = false;
    static inline int TimePlay = 0;
    static inline int TimePlus = 0;
    static inline bool X2 = false;
    static inline int Level = 0;
    static inline MISSIONTYPE MissionType = MISSIONTYPE::COLLECTION;
    static inline int TargetScore = 0;
    // The level card's own goals, shared rather than copied.
    static inline std::shared_ptr<std::vector<Collection>> KeoCollection;
    static inline int NumKeo1 = 0;
    static inline int NumKeo2 = 0;
    static inline std::shared_ptr<engine::Sprite> Keo1;
    static inline std::shared_ptr<engine::Sprite> Keo2;
    static inline int TypePlay = 0;
    static inline int MaxRow = 0;
    // Resource paths of the piece templates, in the order the resources return them.
    static inline std::vector<std::string> listIMGKEO;
    static inline std::string IMGKEO;
    static inline std::string Name;
    static inline engine::ObjectHandle TargetCombo;
    static inline int Score = 0;
    static inline int BaseScore = 0;
    static inline engine::Vec3 vecReset{};
    // Given by the board as its scene opens (prepareLevel), like MaxRow.
    static inline engine::Vec3 KeoScale{};
    // The last picture the screenshot button captured.
    static inline std::shared_ptr<engine::Picture> ScreenShot;

    static void AllLoadData();
    static void getlistIMGKEO();
    // Draws the kind of a new piece; returns the template's resource path (IMGKEO,
    // valid until the next draw: a copy would cost a new piece an allocation).
    static const std::string& getBean();
    static KEOCOLLECTION getKeoCollection(const std::string& name);
    // The resource path of the explosion effect for a piece kind.
    static std::string loadEF(const std::string& type);

    // What the level-start controller does as the board scene opens; the board
    // hands over its row count and its pieces' scale.
    static void prepareLevel(int rows, float pieceScale);
    // Whether the level's mission is fulfilled: the end panel's one judgement, taken once
    // the clock has run out.
    static bool missionFulfilled();

    // Back to the values of a fresh process (tests).
    static void resetForTests();
};
