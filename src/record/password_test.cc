// The password CRC, and which records hold a password.
#include "record/password.h"

#include <gtest/gtest.h>

#include "fixtures/scenario.h"

namespace ringstay {
namespace {

TEST(PasswordCrc, MatchesTheVectorsInAnyCase) {
  const struct {
    const char* text;
    uint32_t crc;
  } cases[] = {
      {"SECRET1", 0xA8347A85u},  {"secret1", 0xA8347A85u}, {"SeCrEt1", 0xA8347A85u},
      {"PASSWORD", 0x0C0E2566u}, {"", 0xFFFFFFFFu},
  };
  // The empty text leaves the register at its starting value, 0xFFFFFFFF, as there is no final
  // inversion. That is why PasswordKnown takes this CRC for no password.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PasswordCrc(c.text), c.crc);
  }
}

CallerRecord Record(RecordLayout layout, const std::string& password, uint32_t crc = 0) {
  CallerRecord record;
  record.layout = layout;
  record.fields.password = password;
  record.fields.passwordCrc = crc;
  return record;
}

TEST(Password, KnownOnlyWhereTheRecordHoldsOne) {
  using L = RecordLayout;
  const struct {
    CallerRecord record;
    bool known;
  } cases[] = {
      {Record(L::kRemoteAccess1, "SECRET"), true},
      {Record(L::kRemoteAccess1, ""), false},
      {Record(L::kQuickBbs, ""), false},
      {Record(L::kQuickBbs, "SECRET", 0xA8347A85u), false},  // nothing of it is in such a file
      {Record(L::kRemoteAccess2, "", 0xA8347A85u), true},
      {Record(L::kRemoteAccess2, "SECRET", 0), false},
      {Record(L::kRemoteAccess2, "", 0xFFFFFFFFu), false},
      {Record(L::kDoorSys, "Hunter2"), true},
      {Record(L::kDoorSys, "Xray"), true},
      {Record(L::kDoorSys, ""), false},
      {Record(L::kDoorSys, "X"), false},
      {Record(L::kDoorSys, "xxx"), false},
      {Record(L::kDoorSys, "NOPE"), false},
      {Record(L::kDoorSys, "Password"), false},
      {Record(L::kDoorSys, "SECRET"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.record.layout));
    SCOPED_TRACE(c.record.password());
    EXPECT_EQ(PasswordKnown(c.record), c.known);
    // Whatever is typed, a record without a password validates nobody.
    if (!c.known) {
      // Some of these equal the stored text, such as "NOPE" or the empty one. A bare comparison
      // would accept them, so the refusal has to come from PasswordKnown, which PasswordMatches
      // asks first.
      for (const char* typed : {"", "SECRET", "X", "NOPE"}) {
        EXPECT_FALSE(PasswordMatches(c.record, typed)) << typed;
      }
    }
  }
}

TEST(Password, MatchesThePlainTextOrTheCrc) {
  using L = RecordLayout;
  // Case is ignored on both sides, since the stored text and the typed one are each made capitals
  // before comparing. The whole text has to agree: "SECRE" does not pass for "Secret".
  const struct {
    CallerRecord record;
    const char* typed;
    bool matches;
  } cases[] = {
      {Record(L::kRemoteAccess1, "Secret"), "SECRET", true},
      {Record(L::kRemoteAccess1, "Secret"), "SECRE", false},
      {Record(L::kDoorSys, "hunter2"), "HUNTER2", true},
      {Record(L::kRemoteAccess2, "", 0xA8347A85u), "SECRET1", true},
      {Record(L::kRemoteAccess2, "", 0xA8347A85u), "secret1", true},
      {Record(L::kRemoteAccess2, "", 0xA8347A85u), "SECRET", false},
      // RA 2.x: the CRC decides; a plain text beside it counts for nothing.
      {Record(L::kRemoteAccess2, "OTHER", 0xA8347A85u), "OTHER", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(PasswordMatches(c.record, c.typed), c.matches);
  }
}

}  // namespace
}  // namespace ringstay
