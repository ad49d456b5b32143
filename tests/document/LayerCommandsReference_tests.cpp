// The layer panel's stack commands, menu enabling and custom presets
// against a plain rewrite of their rules, over random documents: layer
// counts up to the 256 limit, every kind, locks, screens, modes and
// colours, and preset records as a user may leave them in the settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "document/CustomLayer.h"
#include "document/LayerCommands.h"
#include "document/MangaUndo.h"
#include "support/DocumentFixture.h"
#include "support/DocumentState.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;
using testing_doc::Doc;
using testing_doc::InsertLayer;
using testing_doc::StateOf;

// A small canvas with 1..256 layers of random kinds and properties; the
// current layer and the modified mark random too.
void FillRandom(Rng& r, CMangaEngine& e) {
  const int width = r.Int(1, 60);
  const int height = r.Int(1, 60);
  const int kind = r.Int(0, 2);
  e.NewCanvas(width, height, kind);
  const int pick = r.Int(0, 19);
  // Of twenty picks two give a single layer, one gives the full 256, one gives 255, the last count
  // at which an add still succeeds, and the other sixteen give 1 to 8.
  const int n = pick < 2 ? 1 : pick == 2 ? CMangaEngine::kMaxLayers : pick == 3 ? 255 : r.Int(1, 8);
  while (e.GetLayerCount() < n) InsertLayer(e, r.Int(0, 3));
  for (int i = 0; i < e.GetLayerCount(); ++i) {
    CMangaLayer& l = *e.GetLayer(i);
    l.GetProperties().locked = r.Chance(0.3) ? 1 : 0;
    // Values 4 and 5 lie outside the modes 1 to 3 that presets keep, so Capture and the status
    // text also meet modes they have to drop.
    l.GetProperties().mode = r.Int(0, 5);
    l.GetProperties().alpha = uint8_t(r.Int(0, 255));
    l.GetProperties().draft = r.Chance(0.3) ? 1 : 0;
    // Half the layers keep black ink, the colour for which a 1bpp layer asks no colour question;
    // the alpha byte is 255 in both branches.
    l.SetColor(r.Chance(0.5) ? 0xFF000000u : 0xFF000000u | uint32_t(r.Int(0, 0xFFFFFF)));
    if (l.GetType() == kLayer8 && r.Chance(0.5)) {
      const int type = r.Int(1, 3);
      const int lines = r.Int(5, 150);
      l.SetHalftone(type, lines, true);
    }
    if (l.GetType() == kLayer8 && r.Chance(0.5))
      l.GetTile8().SetPixel(0, 0, uint8_t(r.Int(1, 255)));
    if (l.GetType() == kLayer1 && r.Chance(0.5)) l.GetTile1().SetPixel(0, 0, 1);
    // The fixed bit makes the alpha odd and the drawn range stops it at 127, so the pixel is
    // neither fully clear nor opaque: a draw of 0 gives alpha 1, a draw of 0x7FFFFFFF gives 127.
    if (l.GetType() == kLayer32 && r.Chance(0.5))
      l.GetTile32().SetPixel(0, 0, 0x01000000u | uint32_t(r.Int(0, 0x7FFFFFFF)));
  }
  e.SetCurrentLayer(r.Int(0, e.GetLayerCount() - 1));
  if (r.Chance(0.5))
    e.ClearModified();
  else
    e.SetModified();
}

// Compares both menu states with the rules written out as boolean expressions. A lock turns off
// removing, properties and the conversions but not adding or rasterizing, and a running transform
// turns off everything compared here.
TEST(LayerCommandsReference, MenuEnablingOverRandomDocuments) {
  EXPECT_FALSE(GetLayerMenuState(nullptr, false).add);
  EXPECT_FALSE(GetConvertMenuState(nullptr, false).to32bpp);
  Rng r(3801);
  for (int c = 0; c < refrandom::Cases(150); ++c) {
    Doc d;
    FillRandom(r, d.engine);
    const bool transforming = r.Chance(0.15);
    const CMangaLayer& l = *d.engine.GetCurrentLayer();
    const int n = d.engine.GetLayerCount(), kind = l.GetType();
    const bool on = !transforming, locked = l.IsLocked();
    const TLayerMenuState m = GetLayerMenuState(&d.engine, transforming);
    EXPECT_EQ(m.add, on && n != 256) << c;
    EXPECT_EQ(m.remove, on && n > 1 && !locked) << c;
    EXPECT_EQ(m.property, on && !locked) << c;
    // Rasterizing puts a new layer above the vector one, so it needs a free place just as adding
    // does.
    EXPECT_EQ(m.rasterize, on && kind == kLayerVector && n != 256) << c;
    const TConvertMenuState v = GetConvertMenuState(&d.engine, transforming);
    const bool cv = on && !locked;
    EXPECT_EQ(v.to1bpp, cv && (kind == kLayer8 || kind == kLayer32)) << c;
    EXPECT_EQ(v.to8bpp, cv && (kind == kLayer1 || kind == kLayer32)) << c;
    EXPECT_EQ(v.to32bpp, cv && (kind == kLayer1 || kind == kLayer8)) << c;
    EXPECT_EQ(v.fixHalftone, cv && kind == kLayer8 && l.GetHalftoneType() != 0) << c;
    EXPECT_EQ(v.opaque, cv && kind == kLayer32) << c;
    EXPECT_EQ(v.toLine, cv && kind == kLayer32) << c;
  }
}

// Checks one command on a random document: -1/false means it had to record
// nothing; otherwise one step with the label, and undo gives back the
// document byte for byte.
void CheckStep(CMangaEngine& e, CMangaUndo& undo, const std::string& before, int stepsBefore,
               bool ran, const char* label, int c) {
  if (!ran) {
    EXPECT_EQ(undo.GetCount(), stepsBefore) << label << " " << c;
    EXPECT_EQ(StateOf(e), before) << label << " " << c;
    return;
  }
  EXPECT_EQ(undo.GetCount(), stepsBefore + 1) << label << " " << c;
  ASSERT_NE(undo.PeekUndo(), nullptr);
  EXPECT_EQ(undo.PeekUndo()->label, label) << c;
  // Undoing changes the document for good, so a caller has to check the command's own results
  // before it calls this helper.
  undo.UndoRedo(0, e, nullptr);
  EXPECT_EQ(StateOf(e), before) << label << " " << c;
}

// Runs one random command per case on a fresh document and undo list, so the step count before it
// is 0. Expected results are worked out from values read before the command, since it moves the
// current layer and changes the count.
TEST(LayerCommandsReference, StackCommandsOverRandomDocuments) {
  testing_doc::LanguageScope english{1};
  static const char* const kAdd[] = {"Layer Add (1bpp)", "Layer Add (8bpp)", "Layer Add (32bpp)",
                                     "Layer Add (Vector)"};
  Rng r(3802);
  for (int c = 0; c < refrandom::Cases(120); ++c) {
    Doc d;
    CMangaUndo undo;
    CMangaEngine& e = d.engine;
    FillRandom(r, e);
    const int n = e.GetLayerCount(), cur = e.GetCurrentLayerIndex();
    const int kind = e.GetCurrentLayer()->GetType();
    const bool wasModified = e.IsModified();
    const std::string before = StateOf(e);
    // Values 0 to 3 are passed on as the kind to add and also index kAdd; 4 duplicates, 5
    // rasterizes and 6 deletes.
    const int op = r.Int(0, 6);
    if (op <= 3) {
      const int got = AddLayerCommand(e, undo, op);
      // The result is the new layer's index, or -1 at the limit: with 5 layers and index 2 current
      // it is 3, and the count becomes 6.
      EXPECT_EQ(got, n == 256 ? -1 : cur + 1) << c;
      if (got >= 0) {
        const CMangaLayer& l = *e.GetLayer(cur + 1);
        EXPECT_EQ(l.GetType(), op);
        EXPECT_EQ(e.GetCurrentLayerIndex(), cur + 1);
        EXPECT_EQ(e.GetLayerCount(), n + 1);
        EXPECT_EQ(l.GetNameString(), GetMessageText(81) + std::to_string(l.GetId()));
        // Adding a 1bpp layer leaves the modified mark as it was; the other three kinds set it.
        EXPECT_EQ(e.IsModified(), wasModified || op != kLayer1) << c;
      }
      CheckStep(e, undo, before, 0, got >= 0, kAdd[op], c);
    } else if (op == 4) {
      const int got = DuplicateLayerCommand(e, undo);
      EXPECT_EQ(got, n == 256 ? -1 : cur + 1) << c;
      if (got >= 0) {
        EXPECT_EQ(e.GetLayer(cur + 1)->GetType(), kind);
        EXPECT_EQ(e.GetCurrentLayerIndex(), cur + 1);
      }
      CheckStep(e, undo, before, 0, got >= 0, "Layer (Copy)", c);
    } else if (op == 5) {
      const int got = RasterizeLayerCommand(e, undo);
      const bool can = n != 256 && kind == kLayerVector;
      EXPECT_EQ(got, can ? cur + 1 : -1) << c;
      if (got >= 0) {
        EXPECT_EQ(e.GetLayer(cur)->GetType(), kLayerVector);
        EXPECT_EQ(e.GetLayer(cur + 1)->GetType(), kLayer32);
        EXPECT_EQ(e.GetCurrentLayerIndex(), cur + 1);
      }
      CheckStep(e, undo, before, 0, got >= 0, "Layer (Rasterize)", c);
    } else {
      const bool got = DeleteLayerCommand(e, undo);
      EXPECT_EQ(got, n > 1) << c;  // the command deletes a locked layer too
      if (got) {
        EXPECT_EQ(e.GetLayerCount(), n - 1);
      }
      CheckStep(e, undo, before, 0, got, "Layer (Delete)", c);
    }
  }
}

TEST(LayerCommandsReference, ConversionsRecordOneStepOverRandomDocuments) {
  static const char* const kLabel[] = {"Layer (to 1bpp)", "Layer (to 8bpp)", "Layer (to 32bpp)",
                                       "Layer (fix)",     "Layer (Opaque)",  "Layer (Line)"};
  static const int kTarget[] = {kLayer1, kLayer8, kLayer32};
  Rng r(3803);
  for (int c = 0; c < refrandom::Cases(80); ++c) {
    Doc d;
    CMangaUndo undo;
    CMangaEngine& e = d.engine;
    FillRandom(r, e);
    if (e.GetCurrentLayer()->GetType() == kLayerVector) continue;  // never offered
    const int kind = e.GetCurrentLayer()->GetType();
    const uint32_t colour = e.GetCurrentLayer()->GetColor();
    const bool asks = AsksColourQuestion(e);
    EXPECT_EQ(asks, kind == kLayer1 && colour != 0xFF000000u) << c;
    const std::string before = StateOf(e);
    const int conv = r.Int(0, 5);
    // The conversion is drawn without regard to the layer's kind, so one that has nothing to do,
    // such as an 8bpp layer to 8bpp, still returns true and records its step.
    ASSERT_TRUE(ConvertLayerCommand(e, undo, conv, r.Chance(0.5), 0xFF102030, nullptr));
    if (conv <= 2) {
      EXPECT_EQ(e.GetCurrentLayer()->GetType(), kTarget[conv]) << c;
    }
    CheckStep(e, undo, before, 0, true, kLabel[conv], c);
  }
}

// The settings reading as written down: byte fields keep their low 8 bits,
// the colour's alpha byte is 255, missing keys keep the defaults.
TEST(CustomLayerReference, LoadingCaptionsAndSavingOverRandomSettings) {
  Rng r(3804);
  const std::string s = "LayerWindow";
  for (int c = 0; c < refrandom::Cases(200); ++c) {
    CConfigFile config;
    const int slot = r.Int(0, 7);
    const std::string n = std::to_string(slot);
    CCustomLayer want;
    // A missing type or mode has to read as 0, so both are set here; apart from the colour, the
    // remaining fields take their defaults from CCustomLayer itself.
    want.type = want.mode = 0;
    // Writes the key in about seven cases of ten and returns whether it did, with the value. Half
    // of the values lie in 0 to 300, enough to pass a byte: 300 is kept as 44, and a value of -1
    // would be kept as 255.
    auto num = [&](const char* key) -> std::pair<bool, int32_t> {
      if (!r.Chance(0.7)) return {false, 0};
      const int32_t v = r.Chance(0.5) ? r.Int(0, 300) : r.Int(INT32_MIN, INT32_MAX);
      config.SetNum(s, key + n, v);
      return {true, v};
    };
    if (auto [has, v] = num("CustomLayerType"); has) want.type = uint8_t(v & 0xFF);
    if (auto [has, v] = num("CustomLayerMode"); has) want.mode = uint8_t(v & 0xFF);
    if (auto [has, v] = num("CustomLayerAlpha"); has) want.alpha = uint8_t(v & 0xFF);
    // A missing channel counts as 0 rather than as part of a default colour. With R 300, no G and
    // B 5 the channels are 44, 0 and 5, which gives 0xFF2C0005.
    uint32_t rgb = 0;
    if (auto [has, v] = num("CustomLayerColorR"); has) rgb |= uint32_t(v & 0xFF) << 16;
    if (auto [has, v] = num("CustomLayerColorG"); has) rgb |= uint32_t(v & 0xFF) << 8;
    if (auto [has, v] = num("CustomLayerColorB"); has) rgb |= uint32_t(v & 0xFF);
    want.color = 0xFF000000u | rgb;
    // The line count is taken whole, with no masking or range check, so negative and huge values
    // pass through Load unchanged.
    if (auto [has, v] = num("CustomLayerHalftoneLine"); has) want.halftoneLine = v;
    if (r.Chance(0.7)) config.SetBool(s, "CustomLayerDraft" + n, want.draft = r.Chance(0.5));
    if (r.Chance(0.7))
      config.SetBool(s, "CustomLayerHalftoneEnabled" + n, want.halftone = r.Chance(0.5));
    if (r.Chance(0.7))
      config.SetStr(s, "CustomLayerName" + n, want.name = r.Chance(0.2) ? "" : "p" + n);

    CCustomLayer got;
    got.Load(config, s, slot);
    EXPECT_EQ(got.type, want.type) << c;
    EXPECT_EQ(got.mode, want.mode) << c;
    EXPECT_EQ(got.alpha, want.alpha) << c;
    EXPECT_EQ(got.color, want.color) << c;
    EXPECT_EQ(got.draft, want.draft) << c;
    EXPECT_EQ(got.halftone, want.halftone) << c;
    EXPECT_EQ(got.halftoneLine, want.halftoneLine) << c;
    EXPECT_EQ(got.name, want.name) << c;
    // Slot 2 with the name p2 gives "&3 p2", counted from 1, while an empty name gives
    // "Undefined2", counted from 0.
    EXPECT_EQ(
        CustomLayerCaption(slot, got),
        want.name.empty()
            ? "Undefined" + n
            : std::string("&").append(std::to_string(slot + 1)).append(" ").append(want.name));

    // A defined slot saved to a fresh store reads back the same.
    CConfigFile again;
    got.Save(again, s, slot);
    CCustomLayer back;
    back.Load(again, s, slot);
    int32_t probe = 0;
    // Save writes the type key for a defined slot and leaves it out for an undefined one; the
    // call's result is compared, not the value in probe.
    EXPECT_EQ(again.GetNum(s, "CustomLayerType" + n, probe), got.IsDefined()) << c;
    if (got.IsDefined()) {
      EXPECT_EQ(back.type, got.type);
      EXPECT_EQ(back.mode, got.mode);
      EXPECT_EQ(back.alpha, got.alpha);
      EXPECT_EQ(back.color, got.color);
      EXPECT_EQ(back.draft, got.draft);
      EXPECT_EQ(back.halftone, got.halftone);
      EXPECT_EQ(back.halftoneLine, got.halftoneLine);
      EXPECT_EQ(back.name, got.name);
    }
  }
}

TEST(CustomLayerReference, CaptureStatusAndAddOverRandomLayers) {
  testing_doc::LanguageScope english{1};
  static const char* const kKind[] = {"1bpp ", "8bpp ", "32bpp ", "Vector "};
  // Indexed by mode, and the message numbers do not ascend with it: mode 1 reads 85 and mode 2
  // reads 84.
  static const int kModeMessage[] = {83, 85, 84, 86};
  Rng r(3805);
  for (int c = 0; c < refrandom::Cases(150); ++c) {
    Doc d;
    CMangaUndo undo;
    CMangaEngine& e = d.engine;
    FillRandom(r, e);
    const CMangaLayer& l = *e.GetCurrentLayer();
    const int kind = l.GetType(), mode = l.GetMode();
    // The percentage is cut, not rounded: alpha 128 gives 50.2 and so 50, 254 gives 99, and 255
    // alone gives 100.
    const int pct = int(l.GetAlpha() * 100.0 / 255.0);
    // A mode above 3 adds no text, which leaves two spaces before the dots, as in "8bpp 50%  ...".
    EXPECT_EQ(CustomLayerStatus(l),
              std::string(kKind[kind]) + std::to_string(pct) + "% " +
                  (mode >= 0 && mode <= 3 ? GetMessageText(kModeMessage[mode]) : std::string()) +
                  " ...")
        << c;

    CCustomLayer p;
    p.Capture(l, "preset");
    EXPECT_EQ(p.type, kind);
    EXPECT_EQ(p.mode, mode >= 1 && mode <= 3 ? mode : 0) << c;
    EXPECT_EQ(p.alpha, l.GetAlpha());
    EXPECT_EQ(p.draft, l.IsDraft());
    EXPECT_EQ(p.color, l.GetColor());
    EXPECT_EQ(p.halftone, kind == kLayer8 && l.GetHalftoneType() != 0) << c;
    EXPECT_EQ(p.halftoneLine, kind == kLayer8 ? l.GetHalftoneLine() : 60) << c;
    EXPECT_EQ(p.name, "preset");

    // A record as a user may have edited it: any byte for type and mode.
    if (r.Chance(0.4)) p.type = uint8_t(r.Chance(0.5) ? r.Int(0, 3) : r.Int(4, 255));
    if (r.Chance(0.4)) p.mode = uint8_t(r.Chance(0.5) ? r.Int(0, 6) : r.Int(0, 255));
    if (r.Chance(0.5)) p.halftone = !p.halftone;
    // The line count too, as far as a settings file can take it.
    static const int32_t kOdd[] = {INT32_MIN, -1, 0, 4, INT32_MAX};
    const bool oddLine = r.Chance(0.1);
    p.halftoneLine = oddLine ? kOdd[r.Int(0, 4)] : r.Int(5, 150);
    p.color = 0xFF000000u | uint32_t(r.Int(0, 0xFFFFFF));
    const int n = e.GetLayerCount(), cur = e.GetCurrentLayerIndex();
    const bool wasModified = e.IsModified();
    const std::string before = StateOf(e);
    const int got = AddCustomLayerCommand(e, undo, p);
    const bool can = p.type <= 3 && n != 256;
    EXPECT_EQ(got, can ? cur + 1 : -1) << c;
    // Unlike AddLayerCommand, adding from a preset leaves the modified mark alone for all kinds.
    EXPECT_EQ(e.IsModified(), wasModified) << c;
    if (got >= 0) {
      const CMangaLayer& a = *e.GetLayer(cur + 1);
      EXPECT_EQ(a.GetType(), p.type);
      EXPECT_EQ(a.GetMode(), p.mode >= 1 && p.mode <= 3 ? p.mode : 0) << c;
      EXPECT_EQ(a.GetNameString(), "preset");
      EXPECT_EQ(a.GetAlpha(), p.alpha);
      EXPECT_EQ(a.IsDraft(), p.draft);
      // The preset's ink reaches 1bpp and 8bpp layers; 32bpp and vector layers get black whatever
      // the preset says.
      EXPECT_EQ(a.GetColor(), p.type <= 1 ? p.color : 0xFF000000u) << c;
      const bool screen = p.type == kLayer8 && p.halftone;
      // A preset stores whether there was a screen but not its type, so a layer captured with type
      // 3 comes back with type 1.
      EXPECT_EQ(a.GetHalftoneType(), screen ? 1 : 0) << c;
      // With one of the odd line counts the add still has to succeed and undo, but the count the
      // layer ends up with is left open.
      if (screen && !oddLine) {
        EXPECT_EQ(a.GetHalftoneLine(), p.halftoneLine);
      }
    }
    CheckStep(e, undo, before, 0, got >= 0, "Layer Add", c);
  }
}

}  // namespace
}  // namespace gesk
