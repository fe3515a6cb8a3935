// The installed help answers every request the module makes: each topic it opens exists,
// each control with a popup finds exactly one text, and the pages hang together.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/help_topics.h"
#include "qt_environment.h"
#include "ui/help.h"
#include "ui/platform.h"

namespace {

namespace fs = std::filesystem;

// The help "file" is used as a folder with the pages under html. The two constants keep this order
// because globals of one source file are initialised top to bottom, and the second is built from
// the first.
const std::string kHelpFile = HELP_TEST_HELP_FILE;
const fs::path kHtmlFolder = fs::path(kHelpFile) / "html";

// Registered while globals are initialised, thus before the tests run. GoogleTest takes ownership
// of the environment, so nothing here deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new testsupport::QtEnvironment);

// The windows with popup tables: template id and the controls that have a popup. The help
// number follows from both, except where a window's table deviates.
struct PopupWindow {
  int templateId;
  std::vector<int> controls;
  // Help numbers by control id that replace the computed one; a control missing here gets
  // HelpNumber(templateId, control).
  std::map<int, uint32_t> deviating;
};
const std::vector<PopupWindow> kPopupWindows = {
    {203, {203, 205, 206}, {}},
    {226, {1023, 1022, 1025, 1026, 1027, 1028, 1029, 1024, 219}, {}},
    {229, {227, 253, 249, 248, 251, 247, 250, 225, 222, 223, 220, 221, 219, 275}, {}},
    {230,
     {218, 219, 220, 221, 222, 223, 224, 239, 240, 225, 226, 243, 230, 231, 232, 233, 234, 235,
      236, 237, 238},
     {{243, 0x80E600F2u}}},
};

// Looks in the window's deviations first and computes the number otherwise: control 243 of window
// 230 yields 0x80E600F2, control 238 yields HelpNumber(230, 238). Control 219 occurs in three
// windows, so the template id has to be part of the computation.
std::set<uint32_t> ExpectedPopupNumbers() {
  std::set<uint32_t> numbers;
  for (const PopupWindow& window : kPopupWindows) {
    for (int control : window.controls) {
      auto deviating = window.deviating.find(control);
      numbers.insert(deviating != window.deviating.end()
                         ? deviating->second
                         : zelvant::HelpNumber(window.templateId, control));
    }
  }
  return numbers;
}

// A file that can't be opened gives an empty text instead of a failure here. The callers' tests
// notice it: the popup counts stay 0, and a page has no title.
QString ReadText(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// How often each number is introduced by a ".topic" line.
std::map<uint32_t, int> TopicLineCounts(const QString& topicList) {
  std::map<uint32_t, int> counts;
  for (const QString& line : topicList.split('\n')) {
    if (!line.startsWith(".topic")) continue;
    bool ok = false;
    // mid(6) skips ".topic", trimmed() drops blanks and a carriage return, and base 0 accepts
    // hexadecimal: ".topic 0x80E600F2" gives 0x80E600F2. An unreadable number comes back as 0 and
    // is still counted under 0, after the failure above it is reported.
    const qulonglong number = line.mid(6).trimmed().toULongLong(&ok, 0);
    EXPECT_TRUE(ok && number <= 0xFFFFFFFFull) << "unreadable line: " << line.toStdString();
    ++counts[static_cast<uint32_t>(number)];
  }
  return counts;
}

TEST(HelpTopics, EveryTopicTheModuleOpensIsShown) {
  // Besides 0 to 2, the indexes just outside that run, -1 and 3, must also lead to a topic that
  // can be shown.
  const std::vector<std::string> topics = {zelvant::kWizardHelpTopic, zelvant::ConfigHelpTopic(0),
                                           zelvant::ConfigHelpTopic(1), zelvant::ConfigHelpTopic(2),
                                           zelvant::ConfigHelpTopic(-1), zelvant::ConfigHelpTopic(3)};
  for (const std::string& topic : topics) {
    SCOPED_TRACE(topic);
    ASSERT_TRUE(ui::ShowHelpTopic(kHelpFile, topic));
    // The comparison is on plain text, so the topic has to carry any folder below the help file,
    // but not the extension.
    EXPECT_EQ(ui::CurrentHelpTopicFile(), kHelpFile + "/" + topic + ".htm");
  }
  ui::CloseHelpWindows();
}

// Checks both directions: each expected number has one text that isn't empty, and each number in
// the list belongs to a control.
TEST(HelpPopups, EveryControlWithPopupHasExactlyOneText) {
  const fs::path topicList = kHtmlFolder / "toppics.txt";
  const std::map<uint32_t, int> counts = TopicLineCounts(ReadText(topicList));
  const std::set<uint32_t> expected = ExpectedPopupNumbers();
  for (uint32_t number : expected) {
    SCOPED_TRACE(testing::Message() << std::hex << "0x" << number);
    auto count = counts.find(number);
    // A missing number counts as 0 and a doubled one as 2, so the failure message tells the two
    // apart.
    EXPECT_EQ(count == counts.end() ? 0 : count->second, 1);
    const auto text = ui::ReadPopupText(topicList.string(), number);
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(text.has_value());
    EXPECT_FALSE(text->empty());
  }
  // A text under a number that no control asks for is a typing error in the number.
  for (const auto& [number, count] : counts) {
    EXPECT_TRUE(expected.count(number)) << std::hex << "text for no control: 0x" << number;
  }
}

// One page parsed: its title, its element ids and where its links point.
struct Page {
  std::string title;
  bool utf8 = false;
  std::set<std::string> ids;
  std::vector<std::string> links;
  // Stays empty for a well-formed page; otherwise the parser's message with its line.
  std::string error;
};

// Walks the start tags once. A syntax error ends the loop too, so the page then holds just what
// came before it.
Page ParsePage(const fs::path& path) {
  Page page;
  // ReadText has already decoded the bytes as UTF-8, so the parser never depends on the page's
  // charset; that declaration is therefore recorded separately below.
  QXmlStreamReader xml(ReadText(path));
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto attributes = xml.attributes();
    if (attributes.hasAttribute("id")) page.ids.insert(attributes.value("id").toString().toStdString());
    if (attributes.hasAttribute("href")) page.links.push_back(attributes.value("href").toString().toStdString());
    if (xml.name() == QStringLiteral("meta") && attributes.value("charset").compare(QStringLiteral("utf-8"), Qt::CaseInsensitive) == 0) {
      page.utf8 = true;
    }
    // Must come last in the loop, since readElementText() moves the reader on to the closing tag.
    // An element nested in the title is a parse error.
    if (xml.name() == QStringLiteral("title")) page.title = xml.readElementText().trimmed().toStdString();
  }
  if (xml.hasError()) page.error = xml.errorString().toStdString() + " at line " + std::to_string(xml.lineNumber());
  return page;
}

// Keyed by bare file name, the form in which links name their targets. Subfolders aren't searched,
// and other files, such as the topic list, are passed over.
std::map<std::string, Page> InstalledPages() {
  std::map<std::string, Page> pages;
  for (const auto& entry : fs::directory_iterator(kHtmlFolder)) {
    if (entry.path().extension() == ".htm") pages[entry.path().filename().string()] = ParsePage(entry.path());
  }
  return pages;
}

TEST(HelpPages, AreWellFormedTitledAndTheirLinksResolve) {
  const std::map<std::string, Page> pages = InstalledPages();
  ASSERT_FALSE(pages.empty());
  for (const auto& [name, page] : pages) {
    SCOPED_TRACE(name);
    EXPECT_EQ(page.error, "");
    EXPECT_FALSE(page.title.empty());
    EXPECT_TRUE(page.utf8);
    for (const std::string& link : page.links) {
      SCOPED_TRACE(link);
      // A colon would mean a scheme, as in "mailto:".
      ASSERT_EQ(link.find(':'), std::string::npos) << "links stay inside the help";
      const size_t hash = link.find('#');
      // "index.htm#top" splits into target "index.htm" and anchor "top"; without a "#", substr(0,
      // npos) keeps the whole link.
      const std::string target = link.substr(0, hash);
      const std::string anchor = hash == std::string::npos ? "" : link.substr(hash + 1);
      EXPECT_TRUE(fs::is_regular_file(kHtmlFolder / target));
      // Without an anchor the file's existence is enough, so a page may link to a file that isn't
      // a page, such as a style sheet.
      if (anchor.empty()) continue;
      auto targetPage = pages.find(target.empty() ? name : target);
      ASSERT_NE(targetPage, pages.end());
      EXPECT_TRUE(targetPage->second.ids.count(anchor)) << "no element with that id";
    }
  }
}

// Follows links from the index until no new page turns up; pages left over fail by name.
TEST(HelpPages, EveryPageIsReachableFromTheIndex) {
  const std::map<std::string, Page> pages = InstalledPages();
  ASSERT_TRUE(pages.count("index.htm"));
  std::set<std::string> reached = {"index.htm"};
  std::vector<std::string> pending = {"index.htm"};
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    for (const std::string& link : pages.at(name).links) {
      const std::string target = link.substr(0, link.find('#'));
      // insert().second is true just the first time, so each page is queued once and circular
      // links still end. The pages.count() check keeps other files out, for which pages.at() would
      // throw.
      if (pages.count(target) && reached.insert(target).second) pending.push_back(target);
    }
  }
  for (const auto& entry : pages) EXPECT_TRUE(reached.count(entry.first)) << entry.first;
}

}  // namespace
