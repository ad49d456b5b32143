/*
 * Replays seeded random input on a small painted document and compares each sequence with a stored
 * record. The test hands CheckRecordedSequences a function that builds one TKeyDrive per seed,
 * runs it and returns its result. The constructor binds shortcuts and sets up document, view,
 * guides and tool; Run then mixes drags, key events and other calls. The choices come from one
 * generator, rnd, so adding, dropping or reordering a single draw changes what follows it and with
 * it the recorded hashes. The lists held and buttons carry what is still down from step to step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <string>
#include <vector>

#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaSelect.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "platform/VirtualKeys.h"
#include "support/DocumentState.h"
#include "support/RecordedSequences.h"
#include "support/ReplayDriver.h"

// Keys pressed, repeated and let go at random while every tool drags: the
// modifiers and temporary-tool keys, Escape, the arrows and page keys, the
// zoom keys with Ctrl, keys bound to no command, and the view commands and
// undo bound to random keys (several commands often on one key, with and
// without Shift), sometimes with the live key state and the controller's
// key history apart. After every event the refresh flags, the cursor, the
// status texts, the controller's queries, the guides, the view, the
// document and the window's pixels enter a hash per sequence, compared with
// data/held-keys-replay.txt. KV_HELDKEYS_DUMP=<file> writes every record,
// KV_HELDKEYS_SEQUENCES=<n> and KV_HELDKEYS_FIRST=<seed> choose other
// sequences and KV_HELDKEYS_WRITE=1 writes the file anew.

namespace gesk {
namespace {
namespace held_keys {

using testing_doc::Add;

constexpr int kViewW = 72, kViewH = 60;
constexpr char kHashFile[] = "data/held-keys-replay.txt";
constexpr int kSequenceCount = 60;

using TRandom = TChoices<TXorShift>;

// Space, Ctrl, Shift and Escape each fill two of the 25 slots, so they come up twice as often as
// the other keys and modifier combinations form more readily.
constexpr int kKeyPool[] = {VK_SPACE,  VK_SPACE,    VK_CONTROL,  VK_CONTROL,  VK_SHIFT,
                            VK_SHIFT,  VK_MENU,     'A',         VK_NONCONVERT, VK_ESCAPE,
                            VK_ESCAPE, VK_RIGHT,    VK_LEFT,     VK_UP,       VK_DOWN,
                            VK_PRIOR,  VK_NEXT,     VK_OEM_PLUS, VK_OEM_MINUS, VK_ADD,
                            VK_SUBTRACT, 'Z',       'Y',         'B',         VK_RETURN};

// The commands the controller runs itself, and keys to bind them to.
constexpr int kCommands[] = {kShortcutViewRotRight90, kShortcutViewRotLeft90,
                             kShortcutViewRotRight15, kShortcutViewRotLeft15,
                             kShortcutViewRotReset,   kShortcutViewRotMirror,
                             kShortcutViewZoomIn,     kShortcutViewZoomOut,
                             kShortcutUndo,           kShortcutRedo};
// Ten commands draw from nine entries, so at least two get the same one. The entry 0 leaves a
// command without a key.
constexpr uint32_t kBindKeys[] = {VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, 'Z', 'Y', 0};

struct TKeyDrive : TReplayDriver<TKeyDrive, TRandom> {
  // The multiplier is odd, so modulo 2^64 different seeds give different generator states, and
  // neighbouring seeds start far apart.
  explicit TKeyDrive(uint64_t seed)
      : TReplayDriver(kViewW, kViewH, TRandom{{seed * 0x2545F4914F6CDD1Dull + 0x1234567ull}}) {
    // The sequences that skip this block run with the default bindings, which the destructor of
    // the drive before them restored.
    if (!rnd.OneIn(3)) {
      TShortcutTable& table = GetShortcutTable();
      for (int id : kCommands) {
        table.vkeys[size_t(id)] = rnd.Pick(kBindKeys);
        table.shiftFlags[size_t(id)] = uint8_t(rnd.OneIn(3));
      }
    }
    headless.tick.Set(7000);
    headless.tablet.present = rnd.OneIn(2);
    tablet.Open(nullptr, 0);
    control.GetCurrentBrush()->width = double(1 + rnd.Below(8));
    CImageTile32& pixels = doc.engine.GetCurrentLayer()->GetTile32();
    // Two crossing diagonals give moves and transforms a visible trace. They meet at i = 33, where
    // 33 + 5 and 71 - 33 are both 38, and the second colour stays there.
    for (int i = 0; i < kViewH; ++i) {
      pixels.SetPixel(i + 5, i, 0xFF204080);
      pixels.SetPixel(kViewW - 1 - i, i, 0xFFC08010);
    }
    FillRect(6, 36, 28, 50, 0xFF30B050);
    Document();
    UseTool(rnd.Pick(kEveryTool));
    Attach();
    // The redraw comes after document, tool and attachment are in place, so the screen starts from
    // the finished setup.
    doc.view.Redraw(&wnd);
  }
  // The shortcut table is shared by the whole program. Without this reset a sequence would depend
  // on the ones run before it, and one started alone by its seed would hash differently.
  ~TKeyDrive() { ResetShortcuts(); }

  void Document() {
    CMangaEngine& engine = doc.engine;
    if (!rnd.OneIn(3)) {
      AddObjectLayer({{10, 10}, {44, 12}, {46, 36}, {12, 34}}, NRECT(10, 10, 36, 26),
                     {{6, 46, 0.5}, {28, 50, 0.8}, {62, 44, 0.3}},
                     {{8, 5}, {24, 8}, {40, 5}, {58, 9}}, 12, NRECT(40, 22, 22, 14));
      // Going back to layer 0 covers the case where the objects exist but lie on a layer that is
      // not the current one.
      if (rnd.OneIn(2)) engine.SetCurrentLayer(0);
    }
    if (rnd.OneIn(2)) SelectArea(16, 8, 54, 32);
    if (rnd.OneIn(8)) doc.system.SetQuickMask(true);
    if (rnd.OneIn(2)) doc.system.SetBrushSizeShow(true);
    if (rnd.OneIn(9)) engine.GetCurrentLayer()->GetProperties().locked = 1;
    const int steps[] = {90, 45, 30, 2};
    doc.system.SetRotateStep(rnd.Pick(steps));
    CMangaViewInfo& info = doc.Info();
    // 1.0 stands twice, so two of the five entries are the unscaled view.
    const double zooms[] = {1.0, 1.0, 2.0, 0.5, 1.5};
    info.SetZoom(rnd.Pick(zooms));
    const auto [scrollX, scrollY] = rnd.Offsets(4);
    info.SetScroll(scrollX, scrollY);
    if (rnd.OneIn(4)) info.SetAngle(rnd.OneIn(2) ? 0.6 : -0.9);
    if (rnd.OneIn(6)) info.FlipMirror();
    CMangaAlign& align = doc.align;
    if (rnd.OneIn(2)) {
      // The first argument runs from 1 to 6. Sequences without placed guides come from skipping
      // this block.
      PlaceGuides(1 + rnd.Below(6), 30, 28, {{14, 14}, {54, 18}, {50, 44}, {18, 40}});
      align.centreX = 36;
      align.centreY = 30;
      align.radius = 12;
      align.curveSaved = {{12, 14}, {52, 16}, {50, 42}};
      align.editing = rnd.OneIn(2) ? 1 : 0;
      align.ctrlEdit = uint8_t(rnd.OneIn(3));
      align.ellipseShape = uint8_t(rnd.OneIn(2));
    }
    if (rnd.OneIn(4)) {
      CBrushInfo* brush = control.GetCurrentBrush();
      brush->kind = kBrushProgram;
      brush->useBase = 1;
    }
    // This comes last because the test on the layer type needs the final current layer, which the
    // steps above may have changed.
    if (rnd.OneIn(6) && engine.GetCurrentLayer()->GetType() != kLayerVector)
      doc.view.BeginTransform();
  }

  // Appends the state as text. The wording and order of the fields are part of what is hashed, so
  // changing a format string changes the recorded values even when behaviour stays the same.
  // Doubles print with 17 significant digits, enough to tell any two different values apart.
  void AddState(std::string& r) {
    const CMangaAlign& g = doc.align;
    AddViewLines(r);
    Add(r, "  temp %d down %d press %d button %d stroke %d/%d keyed %d keep %d fast %d plain %d\n",
        ev.GetTempTool(), int(ev.IsMouseDown()), int(ev.IsInPress()), ev.GetButton(),
        int(ev.IsStrokeActive()), ev.GetStrokePointCount(),
        int(ev.GetStrokeDrag().KeyDuringStroke()), int(ev.GetStrokeDrag().KeepsMask()),
        int(ev.IsFastViewShown()), int(ev.IsPlainKeyState()));
    Add(r, "  hand %d/%d scroll %d rotate %d nodrag %d sel %d (%.17g %.17g) combine %d ctrl %d\n",
        int(TControllerTestAccess::Get<CHandDrag>(ev).IsScrollKeyHeld()),
        int(TControllerTestAccess::Get<CHandDrag>(ev).IsRotateKeyHeld()),
        int(ev.IsHandScrolling()), int(ev.IsHandRotating()), int(ev.NoDragActive()),
        int(ev.IsDragging()), ev.GetDragDeltaX(), ev.GetDragDeltaY(),
        ev.GetSelectionCombineMode(), int(ev.IsOnlyCtrlHeld()));
    const CObjectMoveDrag& od = ev.GetObjectDrag();
    Add(r, "  object %d %d %d over %d size %d box %d points %zu\n", int(od.IsActive()),
        int(od.IsObjectMove()), int(od.IsEdited()), int(od.IsOverObject()),
        int(ev.GetSizeDrag().IsActive()), ev.GetBoxDrag().GetHitKind(), ev.GetPoints().size());
    Add(r, "  guide %d editing %d ctrl %d ellipse %d curve %zu/%zu\n", g.GetSnapMode(), g.editing,
        g.ctrlEdit, g.ellipseMade, g.curvePoints.size(), g.curveSaved.size());
    for (const CVector2<double>& p : g.curvePoints) Add(r, "   . %.17g %.17g\n", p.x, p.y);
    Add(r, "  undo %d/%d layer %d fore %08X masks %d %d\n", undo.GetCount(),
        undo.GetRedoOffset(), doc.engine.GetCurrentLayerIndex(), control.GetForeColor(),
        int(doc.engine.GetStrokeMask().HasAnyTile()), int(doc.engine.GetStrokeMask2().HasAnyTile()));
    Add(r, "  pixels %016" PRIx64 " doc %016" PRIx64 " busy %d\n", ScreenHash(), DocumentHash(),
        int(headless.cursor.Current()));
  }

  // Moves the simulated clock, without sleeping: usually by 8 to 57 ticks, now and then by 150 to
  // 549, so that both quick and slow successions of events occur.
  void Wait() { headless.tick.Advance(uint32_t(rnd.OneIn(6) ? 150 + rnd.Below(400) : 8 + rnd.Below(50))); }

  void Down(int key) {
    Wait();
    PressKey(key);
  }
  void Up(int key) {
    Wait();
    LetGoKey(key);
  }

  // A key event of any kind: a new key, one held coming again, one let go,
  // a release of a key never pressed, or the live key state changed with
  // no event (a key pressed or let go while another window had the focus).
  void AnyKey() {
    // Of 20 rolls, 9 press a key, 2 repeat a held one, 6 let a held one go, 2 release a random key
    // and 1 flips the live state. With nothing held, rolls 9 to 16 fall through to the random
    // release as well.
    const int r = rnd.Below(20);
    if (r < 9) {
      Down(rnd.Pick(kKeyPool));
    } else if (r < 11 && !held.empty()) {
      Down(held[size_t(rnd.Below(int(held.size())))]);
    } else if (r < 17 && !held.empty()) {
      Up(held[size_t(rnd.Below(int(held.size())))]);
    } else if (r < 19) {
      Up(rnd.Pick(kKeyPool));
    } else {
      const int key = rnd.Pick(kKeyPool);
      // Only the live table changes; the controller hears nothing and held stays as it was. The
      // record is added by hand because no event is sent that could add one.
      headless.keys.SetKeyDown(key, !headless.keys.IsKeyDown(key));
      Record("live key", 0);
    }
  }

  void Other() {
    Wait();
    switch (rnd.Below(10)) {
      case 0:
      case 1: {
        // Each step is at most 10 pixels per axis. The pointer may go 20 pixels beyond the view,
        // here from -20 to 92, so events outside the window are covered too.
        x = std::clamp(x + rnd.Below(21) - 10, -20, kViewW + 20);
        y = std::clamp(y + rnd.Below(21) - 10, -20, kViewH + 20);
        SendMove(Button());
        break;
      }
      case 2: {
        const int b = rnd.Below(4) == 0 ? 1 : 0;
        buttons.push_back(b);
        SendDown(b);
        break;
      }
      case 3: {
        // The button is read before it is popped, so the release names the one pressed last. With
        // an empty list a release is still sent, one that matches no press.
        const int b = Button();
        if (!buttons.empty()) buttons.pop_back();
        SendUp(b);
        break;
      }
      case 4:
        UseTool(rnd.Pick(kEveryTool));
        Record("tool", 0);
        break;
      case 5:
        SendPen(rnd.OneIn(4) ? 0 : 1 + rnd.Below(1000), 900);
        break;
      case 6:
        Record("double", ev.DoubleClick(&wnd));
        break;
      case 7:
        // Neither branch touches held or buttons, so later releases can reach a controller that
        // has already been reset.
        if (rnd.OneIn(2)) {
          ev.ResetKeys(&wnd);
          Record("forget keys", 0);
        } else {
          ev.Reset(rnd.OneIn(2));
          Record("reset", 0);
        }
        break;
      case 8:
        Record("finish", ev.FinishPolygon(&wnd));
        break;
      default:
        AnyLayer();
        break;
    }
  }

  // A drag with the current or a new tool, keys pressed before it and
  // pressed, repeated and let go all through it.
  void Drag() {
    if (rnd.OneIn(2)) UseTool(rnd.Pick(kEveryTool));
    for (int k = rnd.Below(3); k > 0; --k) AnyKey();
    // Many of these are points the setup placed: corners of the object and guide shapes and points
    // of the strokes. Random positions would seldom hit them.
    const double spots[][2] = {{27, 23}, {10, 10}, {44, 12}, {46, 36}, {28, 50}, {24, 8},
                               {51, 29}, {33, 20}, {14, 14}, {54, 18}, {62, 44}, {17, 42}};
    const auto& s = rnd.Pick(spots);
    PointAt(s[0], s[1]);
    KeepNear(2);
    Wait();
    SendAim();
    const int b = rnd.OneIn(6) ? 1 : 0;
    buttons.push_back(b);
    Wait();
    SendDown(b);
    // One drift per drag plus a jitter of -1 to 1 per move gives a roughly straight path, with
    // steps of at most 6 pixels per axis.
    const int dx = rnd.Below(11) - 5, dy = rnd.Below(11) - 5;
    for (int i = 2 + rnd.Below(8); i > 0; --i) {
      Wait();
      x = std::clamp(x + dx + rnd.Below(3) - 1, -20, kViewW + 20);
      y = std::clamp(y + dy + rnd.Below(3) - 1, -20, kViewH + 20);
      SendMove(Button());
      for (int k = rnd.Below(3); k > 0; --k) AnyKey();
      if (rnd.OneIn(10)) Other();
    }
    // Other may have pushed or popped buttons during the drag, so the list can be empty here or
    // end in a different button than the one this drag pressed.
    if (!buttons.empty()) {
      const int up = buttons.back();
      buttons.pop_back();
      Wait();
      SendUp(up);
    }
    for (int k = rnd.Below(3); k > 0; --k) AnyKey();
  }

  void Run() {
    // Runs 10 to 23 actions: on average half are drags, a third key events and a sixth other
    // calls.
    for (int i = 10 + rnd.Below(14); i > 0; --i) {
      const int r = rnd.Below(6);
      if (r < 3)
        Drag();
      else if (r < 5)
        AnyKey();
      else
        Other();
    }
    // Buttons go up first, so unfinished drags end with their keys still held. The loop after it
    // releases the newest key first and ends only because letting a key go takes it out of held.
    ReleaseButtons();
    while (!held.empty()) Up(held.back());
  }
};

TEST(HeldKeysReplay, EveryKeyAsRecorded) {
  CheckRecordedSequences("KV_HELDKEYS_", kHashFile, kSequenceCount,
                         [](int seed, std::string* dump) {
                           // The drive lives for one sequence only. Its result is taken before the
                           // destructor puts the shortcut table back.
                           TKeyDrive drive{uint64_t(seed) + 1};
                           drive.dump = dump;
                           drive.Run();
                           return drive.Result();
                         });
}

}  // namespace held_keys
}  // namespace
}  // namespace gesk
