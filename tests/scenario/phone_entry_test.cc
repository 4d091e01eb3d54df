// The edit dialogue and the validity step.
#include <gtest/gtest.h>

#include "scenario/phone_run.h"

namespace ringstay {
namespace {

// Plays scripted answers into the phone-number steps and compares the screen text, the log and the
// resulting number. A test allows editing, queues its answers by prompt and then calls RunSteps,
// which gives -1 when the run goes on and an exit code when it ends. Answers queued for the same
// prompt are used up in order, so the order of the calls is the dialogue. The number then passes
// the validity step, which sees it with dashes and brackets taken out.
constexpr char kNewNumberPrompt[] = "Enter New Phone Number: ";
constexpr char kCorrectPrompt[] = "Is this correct? ";

class PhoneEntry : public PhoneRun {
 protected:
  // Chooses E and types `number` (with its Enter) and `confirm`.
  void Type(const std::string& number, const std::string& confirm = "Y\r") {
    // Both answers are just queued here and are used when RunSteps reaches the prompts, so Type
    // has to come before it. One call stands for one pass through the dialogue; the E at the menu
    // is queued separately.
    Answer(kNewNumberPrompt, number);
    Answer(kCorrectPrompt, confirm);
  }
};

TEST_F(PhoneEntry, TemporaryEditIsLoggedAndChecked) {
  AllowEditing("1");
  Answer(kMenuPrompt1, "E\r");
  Type("555-987-6543\r");
  Answer("? <Y/N>", "N\r");

  EXPECT_EQ(-1, RunSteps());
  EXPECT_NE(std::string::npos,
            CallerSaw().find("E\r\r\n\r\nEnter New Phone Number: 555-987-6543\r"
                             "\r\nYou entered 555-987-6543\r\nIs this correct? Y\r"));
  EXPECT_EQ("5559876543", p.number.chosenNumber);
  // Under "1" the edit serves this run alone, so the caller's record keeps the old number.
  EXPECT_EQ("555-123-4567", p.record.dataPhone());
  EXPECT_EQ(std::string::npos, CallerSaw().find("changed permanently"));
  EXPECT_EQ(
      (std::vector<std::string>{"!EDIT - John Smith", "!OLD: 555-123-4567 NEW: 555-987-6543"}),
      LogEntries());
}

// Under EDITPHONE 2 the caller is told what will happen to the number: it reaches the
// record file only with the upgrade of a validated caller, and never a DOOR.SYS.
TEST(PhoneEntryPermanent, TheCallerIsToldWhetherTheNumberIsSaved) {
  const std::string saved =
      "\r\nYour DATA Phone number will be changed to (555)987-6543 once you are validated.";
  const std::string notSaved =
      "\r\nThis number is for the call-back only: your DATA Phone number on file stays as "
      "it is.";
  const struct {
    const char* what;
    bool secLevel;
    bool flags;
    RecordLayout layout;
    std::string told;
    std::string dataPhone;
  } cases[] = {
      {"SECLEVEL", true, false, RecordLayout::kRemoteAccess1, saved, "(555)987-654"},
      {"a flag line", false, true, RecordLayout::kRemoteAccess2, saved, "(555)987-6543"},
      {"no upgrade", false, false, RecordLayout::kRemoteAccess1, notSaved, "555-123-4567"},
      {"DOOR.SYS", true, true, RecordLayout::kDoorSys, notSaved, "555-123-4567"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PhoneSession run;
    run.AllowEditing("2");
    run.p.settings.secLevelGiven = c.secLevel;
    run.p.settings.anyFlagGiven = c.flags;
    run.p.record.layout = c.layout;
    run.Offer("HOMEPHONE");  // OLD still shows the data phone number
    run.Answer(kMenuPrompt1, "E\r");
    run.Answer(kNewNumberPrompt, "(555)987-6543\r");
    run.Answer(kCorrectPrompt, "Y\r");
    run.Answer("? <Y/N>", "N\r");

    EXPECT_EQ(-1, run.RunSteps());
    EXPECT_NE(std::string::npos, run.CallerSaw().find(c.told)) << run.CallerSaw();
    EXPECT_EQ(std::string::npos, run.CallerSaw().find("permanently"));
    EXPECT_EQ(c.dataPhone, run.p.record.dataPhone());  // RA 1.x's field holds twelve
    EXPECT_EQ("5559876543", run.p.number.chosenNumber);
    EXPECT_EQ(
        (std::vector<std::string>{"!EDIT - John Smith", "!OLD: 555-123-4567 NEW: (555)987-6543"}),
        run.LogEntries());
  }
}

TEST_F(PhoneEntry, LeadingOneOrZeroAsksAgainAfterTheAnswer) {
  AllowEditing("1");
  Answer(kMenuPrompt1, "E\r");
  // The test for a leading 1 or 0 looks at the first character as typed and comes after the
  // confirmation, so a refused number uses up its own Y as well.
  Type("1-555-123-4567\r");
  Type("0555\r");
  Type("(155)123-4567\r");  // the bracket comes first, so it passes
  Answer("? <Y/N>", "N\r");

  EXPECT_EQ(-1, RunSteps());
  const std::string refusal =
      "Is this correct? Y\r\r\nYou can't enter a 1 or 0 as your first digit... Try again."
      "\r\nEnter New Phone Number: ";
  EXPECT_EQ(2u, CountSent(refusal));
  EXPECT_EQ("1551234567", p.number.chosenNumber);
  EXPECT_EQ(2u, LogEntries().size());  // only the confirmed number is logged
}

TEST_F(PhoneEntry, AnswersOtherThanYesAskAgain) {
  AllowEditing("1");
  Answer(kMenuPrompt1, "E\r");
  // An empty answer counts as a no, and a yes may be in lower case. Three refusals and one
  // acceptance make the four prompts counted below.
  Type("5551112222\r", "N\r");
  Type("5553334444\r", "\r");
  Type("5556667777\r", "NO\r");
  Type("5559998888\r", "yes\r");
  Answer("? <Y/N>", "N\r");

  EXPECT_EQ(-1, RunSteps());
  EXPECT_EQ(4u, CountSent(kNewNumberPrompt));
  EXPECT_EQ("5559998888", p.number.chosenNumber);
}

TEST_F(PhoneEntry, EmptyNumberIsLoggedAndShowsTheMenuAgain) {
  AllowEditing("2");
  p.settings.secLevelGiven = true;  // the record is saved with the upgrade
  Answer(kMenuPrompt1, "E\r");
  Type("\r");
  Answer(kMenuPrompt1, "A\r");

  EXPECT_EQ(5, RunSteps());
  EXPECT_EQ("", p.record.dataPhone());
  EXPECT_EQ(2u, CountSent("I have one phone number for you:"));
  EXPECT_EQ((std::vector<std::string>{"!EDIT - John Smith",
                                      "!OLD: 555-123-4567 NEW: ", "*User Abort - John Smith"}),
            LogEntries());
}

TEST_F(PhoneEntry, SixteenKeysWithoutEnterKeepFifteen) {
  AllowEditing("1");
  Answer(kMenuPrompt1, "E\r");
  Type("5551234567890123");
  Answer("? <Y/N>", "N\r");

  EXPECT_EQ(-1, RunSteps());
  EXPECT_EQ("555123456789012", p.number.chosenNumber);
}

TEST(PhoneValidity, NumbersThatAreNotDigitsEndTheRun) {
  for (const char* typed :
       {"(555) 123-4567\r", "555.1234\r", "555 1234\r", "555-ABC-1234\r", "--()\r"}) {
    SCOPED_TRACE(typed);
    PhoneSession run;
    run.AllowEditing("1");
    run.Answer(kMenuPrompt1, "E\r");
    run.Answer(kNewNumberPrompt, typed);
    run.Answer(kCorrectPrompt, "Y\r");

    EXPECT_EQ(14, run.RunSteps());
    const std::string saw = run.CallerSaw();
    const std::string refusal = "Y\r\r\n\r\nYou entered an invalid number.\r\n";
    ASSERT_GE(saw.size(), refusal.size());
    EXPECT_EQ(refusal, saw.substr(saw.size() - refusal.size()));
    EXPECT_EQ(2u, run.LogEntries().size());  // the edit's two entries, nothing for the refusal
    EXPECT_EQ("", run.p.number.dialNumber);
    EXPECT_FALSE(run.m.fossil.isOpen);
  }
}

TEST_F(PhoneEntry, CleanedMenuEntriesPass) {
  for (const char* stored : {"555-123-4567", "(555)1234567"}) {
    SCOPED_TRACE(stored);
    PhoneSession run;
    CallerSpec caller;
    caller.dataPhone = stored;
    run.SetCaller(caller);
    run.PickFirstEntry();

    EXPECT_EQ(-1, run.RunSteps());
    EXPECT_EQ("5551234567", run.p.number.chosenNumber);
  }
}

}  // namespace
}  // namespace ringstay
