/*
 * Checks the lookup of interface texts by id: a global language index picks the table, and
 * placeholders such as %0 are filled from global argument slots. The texts are Shift_JIS, so most
 * checks convert them to UTF-8 before comparing them with literals. Valid ids run from 0 to 236.
 */
#include "base/MessageText.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/TextConvert.h"

namespace gesk {
namespace {

class MessageText : public ::testing::Test {
 protected:
  // The language and the argument slots outlive a test, so they are reset here; otherwise results
  // would depend on the order of the tests.
  void TearDown() override {
    GetLanguageOption()->languageIndex = 0;
    for (int slot = 0; slot < 3; ++slot) SetMessageArg(slot, "");
  }
  static std::string Utf8Text(int id) { return SjisToUtf8(GetMessageText(id)); }
};

TEST_F(MessageText, JapaneseByDefault) {
  EXPECT_EQ(GetLanguageIndex(GetLanguageOption()), 0);
  const struct {
    int id;
    const char* utf8;
  } cases[] = {
      {0, "TWAIN32機器からの入力"},
      {11,
       "バックアップに失敗しました\n\n- ディスク容量が不足している\n- "
       "ディスクが書き込み禁止になっている\n\n可能性があります"},
      {76, " (反転)"},
      {81, "レイヤー"},
      {122, "ウィンドウを一時的に隠す(&T)\tTab"},
      {138, "Shift＋クリックで直線描画、Ctrl＋Alt＋ドラッグでブラシサイズ変更"},
      {236, "レイヤーを削除しますが、よろしいですか？"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Text(c.id), c.utf8) << c.id;
}

TEST_F(MessageText, EnglishTable) {
  GetLanguageOption()->languageIndex = 1;
  const struct {
    int id;
    const char* utf8;
  } cases[] = {
      {5, "Keep tranceparency？"},
      {11, "Backup failed \n\n- Lack of disk space\n- Disk is protected"},
      {23, "ファイル名が重複しているため、追加できません"},
      {70, "Snap"},
      {100, ""},
      {134, "+Shift is Add、+Ctrl is Delete"},
      {234, " sec remained"},
  };
  // Id 23 gives Japanese text here too and id 100 is empty, so a caller can't count on English
  // text for every id.
  for (const auto& c : cases) EXPECT_EQ(Utf8Text(c.id), c.utf8) << c.id;
}

TEST_F(MessageText, UnknownIdsAndLanguagesAreEmpty) {
  for (int language : {0, 1, 2, 3, -1}) {
    GetLanguageOption()->languageIndex = language;
    EXPECT_EQ(GetMessageText(237), "");
    EXPECT_EQ(GetMessageText(-1), "");
    // Only languages 0 and 1 have texts; the others give an empty string even for a valid id.
    EXPECT_EQ(GetMessageText(81).empty(), language != 0 && language != 1) << language;
  }
  EXPECT_EQ(MessageTextNone(81), "");
}

TEST_F(MessageText, EveryTextIsShiftJisThatRoundTrips) {
  for (int id = 0; id < 237; ++id) {
    for (const std::string& text : {MessageTextJa(id), MessageTextEn(id)}) {
      EXPECT_EQ(Utf8ToSjis(SjisToUtf8(text)), text) << id;
      // No "?" replacements: trail bytes are never 0x3F, so the counts agree.
      const std::string utf8 = SjisToUtf8(text);
      EXPECT_EQ(std::count(utf8.begin(), utf8.end(), '?'),
                std::count(text.begin(), text.end(), '?'))
          << id;
    }
    EXPECT_FALSE(MessageTextJa(id).empty()) << id;
  }
}

TEST_F(MessageText, PlaceholdersAreReplacedInOrder) {
  const std::string name = Utf8ToSjis("線画");
  SetMessageArg(0, name);
  EXPECT_EQ(GetMessageText(17), name + Utf8ToSjis("のコピー"));
  EXPECT_EQ(GetMessageText(17), name + MessageTextJa(18));  // a lookup keeps the slot

  // A "%1" brought in by slot 0 is itself replaced by slot 1.
  SetMessageArg(0, "%1");
  SetMessageArg(1, "W");
  // Text 17 goes from "%0のコピー" to "%1のコピー" and then to "Wのコピー", because slot 0 is applied before
  // slot 1.
  EXPECT_EQ(Utf8Text(17), "Wのコピー");

  // Each placeholder is replaced once: the "%0" that slot 0 brings in stays.
  SetMessageArg(0, "%0%0");
  EXPECT_EQ(Utf8Text(235), "%0%0 秒経過");

  SetMessageArg(0, "12");
  // Slots 3 and -1 do not exist; setting them must leave slot 0 as it is, so the text still shows
  // 12.
  SetMessageArg(3, "x");
  SetMessageArg(-1, "x");
  EXPECT_EQ(Utf8Text(234), "残り 12 秒");
  EXPECT_EQ(Utf8Text(81), "レイヤー");
}

}  // namespace
}  // namespace gesk
