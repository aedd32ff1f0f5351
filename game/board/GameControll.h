// The board controller of a level: lays out the 9 x 7 board, turns taps into group
// clears, refills the columns, rebuilds a board without a move and runs the level
// clock. The level-start controller adds it when the countdown ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/board/BoardGeometry.h"
#include "game/board/KeoPool.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Text;
}

class Keo;

class GameControll : public engine::Component {
  public:
    using Grid = std::vector<std::vector<engine::ObjectHandle>>;

    // World units a second of every piece movement.
    static constexpr int kCandyFallSpeed = 9;
    // Board constants, set again by every new controller.
    static inline int Row = BoardGeometry::kRows;
    static inline int Column = BoardGeometry::kColumns;
    static inline float Spacing = BoardGeometry::kSpacing;
    static inline int speedCandyFall = kCandyFallSpeed;
    static inline float startPointX = BoardGeometry::kOriginX;
    static inline float startPointY = BoardGeometry::kOriginY;

    // Points of the last clears that have not reached the shown score yet.
    static inline int Score = 0;
    static inline bool isGameOver = false;
    static inline bool isPause = false;

    Grid Keos;
    std::vector<engine::ObjectHandle> listKeos;
    std::vector<engine::ObjectHandle> checkList;
    engine::Text* txtTimer = nullptr;
    engine::Text* txtScore = nullptr;
    float time_Score_plus = 0.05f;
    engine::SceneObject* Keo1 = nullptr;
    engine::SceneObject* Keo2 = nullptr;
    engine::SceneObject* Target = nullptr;
    engine::SceneObject* PanelGameOver = nullptr;
    engine::SceneObject* PanelPause = nullptr;
    bool click = true;
    float time_Eat_Keo = 0.15f;
    int timeplay = 0;
    // What the clock shows in a level played without it.
    static constexpr const char* kNoClockText = "--";
    int oldTime = 0;
    int newTime = 0;

    void awake() override;
    void start() override;
    void update() override;
    // The window lost focus or the app went to the background: pause as the back key does.
    void onFocus(bool focused) override;

    // Lays the board out afresh (bound to a control; the game's code never calls it).
    void restart();

    // Moves pending points into the shown score: 10 points for every 0.05 s elapsed.
    void transferPoints(float elapsed);
    // Moves every pending point into the shown score at once, so that whatever judges
    // the level sees the whole score; returns it.
    static int takePendingPoints();

    // The points a cleared group of n pieces is worth.
    static int groupPoints(int n, int baseScore);

    // Taps a piece as the tap handling does after its point test (the autoplay bot and
    // tests reach the board through the pointer; this is the step after the hit).
    void tapPiece(engine::SceneObject& piece);

    // --- the steps of the board, public for the tests and the bot
    void checkKeo(engine::SceneObject* keo, int x, int y, const std::string& type);
    void WhenCheckSuccess();
    void UpDateCollection();
    engine::SceneObject& newKeo(engine::SceneObject* keo, int row, int column);
    void updateKeo_Column(Grid& keos, int x, int y);
    // Fills every empty cell of the board, as updateKeo_Column on each of them from the
    // top row down (each row from the right) would: the same pieces drawn in the same
    // order, ending in the same cells under the same names, but each moved once.
    void refill();
    void CheckAfterUpdateList();
    void CheckNull(engine::SceneObject* keo, int x, int y, const std::string& type);
    // Takes a cleared piece off the board into the pool of idle pieces, bursting if a
    // tap cleared it, as its destruction did before pieces were reused.
    void putAway(engine::SceneObject& piece);

    // What the searches of every clear read of a cell (row * kColumns + column), kept
    // beside the grid so that they need not go from handles to objects to pieces.
    // A cell is read again when its handle changed, and the whole board when a piece
    // went some other way than putAway, or a rebuild began.
    struct CellView {
        std::uint64_t id = 0;                   // the handle's id it was read for
        int kind = -1;                          // Keo::kind; kNoPiece or kNotAPiece
        bool open = false;                      // a piece a tap could take: not cleared, not leaving
        engine::SceneObject* object = nullptr;  // the piece, for as long as the view holds
    };
    static constexpr int kNoPiece = -1;
    static constexpr int kNotAPiece = -2;  // an object without a Keo
    static constexpr int kViewRows = BoardGeometry::kRows;
    static constexpr int kViewColumns = BoardGeometry::kColumns;
    const std::array<CellView, kViewRows * kViewColumns>& cellView() const;

    engine::Routine loadMission();
    engine::Routine ReturnClick(float time);
    engine::Routine UpdateKeo(float time);
    engine::Routine resetList();
    engine::Routine setOldTime();
    engine::Routine UpDateTimePlay();
    // Puts the pieces away when a destruction after this delay would have happened.
    engine::Routine putAwayAfter(std::vector<engine::ObjectHandle> pieces, float delay);

  private:
    bool withoutClock_ = false;
    // Notes in the view what a cell of the grid now holds.
    void see(int r, int c, engine::SceneObject& piece, const Keo& k) const;
    // The object in a cell of the grid (nullptr if none), from the view where it holds
    // for the cell's handle, else by the handle.
    engine::SceneObject* inCell(int r, int c) const;
    // Reads a cell of the grid (its handle h, or none outside the grid) into the view.
    void readCell(int r, int c, const engine::ObjectHandle* h) const;
    // The group of one kind around a cell, each piece marked as it joins the list.
    // looked: the cells of the board already looked at in this search (bit r * 7 + c).
    void searchGroup(engine::SceneObject* keo, int x, int y, int kind, bool Keo::*mark,
                     std::vector<engine::ObjectHandle>& into, std::uint64_t& looked);
    enum class Entry { LevelStart, Refill, Rebuild };
    engine::SceneObject& createPiece(int r, int c, Entry entry);
    void layout();
    void handleTap();
    Grid emptyGrid() const;
    KeoPool pool_;
    mutable std::array<CellView, kViewRows * kViewColumns> view_{};
    mutable std::uint64_t viewDepartures_ = ~std::uint64_t{0};  // Keo::departures() it holds for
};
