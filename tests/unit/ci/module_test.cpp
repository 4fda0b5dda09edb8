// The scripted module: its file refused with the line at fault, and a conversation through its
// menu tree as the receiver would hold it (objects in, objects out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/ci/ci_module.h"
#include "devices/ci/mmi_apdu.h"

namespace {

// The file describes one node per line: kind, id, then fields separated by '|'. Menu choices are
// "TEXT > TARGET", where a target is a node id or "close N". An enquiry ends with the node that
// follows an answer. Lines starting with '#' are skipped.
const char* kTree =
    "# A module with a sub-menu, a list and a PIN\n"
    "menu main | Conditional access | Module 1.0 | | Card > card | PIN > pin | Leave > close 2\n"
    "list card | Smart card | | OK returns | Valid | Expires 2030\n"
    "enq pin | Enter the PIN | 4 | blind | main\n";

struct Object {
  uint32_t tag = 0;
  std::vector<uint8_t> body;
};

// Gives back a default Object (tag 0, empty body) when nothing is waiting or the polled bytes do
// not read as an object, so a step that expects nothing compares tag 0.
Object next() {
  uint8_t buffer[kMmiObjectMax];
  const int32_t n = ciModulePoll(buffer, kMmiObjectMax);
  ApduView v;
  if (n <= 0 || !apduRead(buffer, n, &v)) return {};
  return {v.tag, {v.body, v.body + v.length}};
}

// The ASSERT in this void helper ends only the helper, so a refused send surfaces as a failure
// while the test goes on.
void send(const MmiBuffer& object) { ASSERT_EQ(ciModuleSend(object.data(), int32_t(object.size())), 0); }

class Module : public ::testing::Test {
 protected:
  // Each test inserts its own module, and removing it here means the next test starts with no
  // module present.
  void TearDown() override { ciModuleRemove(); }
};

// Each bad text must be refused with exactly this message. An unknown target is reported by node
// rather than by line, since targets are resolved after all lines are read. In the last case, 110
// '|' make empty entries that, with 900 bytes of text, push the node beyond one object.
TEST_F(Module, FilesRefusedWithTheLineAtFault) {
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "no nodes"},
      {"menu main | T | S\n", "line 1: menu ID | TITLE | SUBTITLE | BOTTOM | ..."},
      {"menu main | T | S | B | no arrow\n", "line 1: a choice needs '> TARGET'"},
      {"# note\nmenu main | T | S | B | A > nowhere\n", "node main: unknown target nowhere"},
      {"menu main | T | S | B\nlist main | T | S | B\n", "line 2: node main twice"},
      {"enq pin | PIN | 300 | blind | back\n", "line 1: LENGTH must be 0 to 255"},
      {"enq pin | PIN | 4 | hidden | back\n", "line 1: blind or open"},
      {"page x | T\n", "line 1: unknown kind page"},
      {"menu back | T | S | B\n", "line 1: bad node id"},
      {("list big | T | S | B" + std::string(110, '|') + std::string(900, 'x') + "\n"),
       "line 1: node big does not fit one object"},
  };
  // A valid module goes in first so that each refusal can be shown to leave it in place.
  ASSERT_TRUE(ciModuleInsertText(kTree, nullptr));
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ciModuleInsertText(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(ciModulePresent());  // the module inserted before stays
  }
  std::string error;
  EXPECT_FALSE(ciModuleInsertFile("no/such/module.txt", &error));
  EXPECT_EQ(error, "cannot read no/such/module.txt");
}

TEST_F(Module, ConversationThroughTheTree) {
  uint8_t buffer[kMmiObjectMax];
  EXPECT_EQ(ciModuleSend(mmiEnterMenuObject().data(), 4), -1);  // no module: the link is down
  ASSERT_TRUE(ciModuleInsertText(kTree, nullptr));
  EXPECT_EQ(ciModulePoll(buffer, kMmiObjectMax), -1);  // nothing until asked
  // The same two objects that mmiStart sends. The module answers enter_menu with a display control
  // first, and only the reply to that brings the main menu.
  send(mmiCloseObject());
  send(mmiEnterMenuObject());
  Object control = next();
  EXPECT_EQ(control.tag, uint32_t(kTagDisplayControl));
  EXPECT_EQ(control.body, (std::vector<uint8_t>{0x01, 0x01}));
  send(mmiDisplayReply(control.body.data(), 2));
  Object menu = next();
  ASSERT_EQ(menu.tag, uint32_t(kTagMenuLast));
  MmiMenuParts parts;
  ASSERT_TRUE(mmiParseMenu(menu.body.data(), int32_t(menu.body.size()), &parts));
  EXPECT_EQ(std::string(parts.title.bytes.begin(), parts.title.bytes.end()), "Conditional access");
  EXPECT_TRUE(parts.bottom.present && parts.bottom.bytes.empty());
  ASSERT_EQ(parts.choices.size(), 3u);
  EXPECT_EQ(ciModuleNode(), "main");

  // Each step sends an answer and expects the tag of the object that comes back and the node the
  // module is now on; a close leaves no node.
  struct Step {
    MmiBuffer answer;
    uint32_t tag;  // of the object that follows; 0 none
    const char* node;
  } steps[] = {
      {mmiMenuAnswerObject(1), kTagListLast, "card"},       // the list
      {mmiMenuAnswerObject(0), kTagMenuLast, "main"},       // any answer on a list goes back
      {mmiMenuAnswerObject(2), kTagEnq, "pin"},             // the PIN
      {mmiAnswerObject(nullptr, 0), kTagMenuLast, "main"},  // cancelled: back
      {mmiMenuAnswerObject(2), kTagEnq, "pin"},
      {mmiAnswerObject("1234", 4), kTagMenuLast, "main"},  // answered: its target
      {mmiMenuAnswerObject(3), kTagCloseMmi, ""},          // leave: closes after 2 s
  };
  for (const Step& s : steps) {
    send(s.answer);
    Object o = next();
    EXPECT_EQ(o.tag, s.tag);
    EXPECT_EQ(ciModuleNode(), s.node);
    if (o.tag == kTagCloseMmi) {
      // The second byte carries the delay given as "close 2" in the tree.
      EXPECT_EQ(o.body, (std::vector<uint8_t>{0x01, 0x02}));
    }
  }
  // Cancelling the main menu closes at once.
  send(mmiEnterMenuObject());
  // These two reads take the display control and the main menu, so that the next object is the
  // answer's result.
  next();
  next();
  send(mmiMenuAnswerObject(0));
  Object close = next();
  EXPECT_EQ(close.tag, uint32_t(kTagCloseMmi));
  EXPECT_EQ(close.body, (std::vector<uint8_t>{0x00}));
  // The log holds every object the module received, in order, including the display reply and both
  // enter_menu calls.
  const std::vector<std::string> log = ciModuleLog();
  const std::vector<std::string> expected = {
      "close_mmi", "enter_menu",  "display_reply 01 01", "menu_answ 1", "menu_answ 0", "menu_answ 2",
      "answ 0",    "menu_answ 2", "answ 1 1234",         "menu_answ 3", "enter_menu",  "menu_answ 0"};
  EXPECT_EQ(log, expected);
  // An object the module cannot read is refused with −1, the same as a send with no module
  // present.
  EXPECT_EQ(ciModuleSend(buffer, 3), -1);  // malformed
}

}  // namespace
