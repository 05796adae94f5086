/*
 * Checks text formatting from locale terms, progress bar normalising, a text fed by a number
 * source and a button that repeats while held. The first two call static functions; the others
 * build small worlds and advance them in steps of a sixtieth of a second, so timings are exact to
 * about a step. The log sink, the locale terms and the clock are global: the locale test puts back
 * the two it changes, and the button fixture resets the clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/Locale.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"

namespace {

TEST(LocaleTest, FormatterNeverThrowsAndReportsEachFaultOnce) {
    int warnings = 0;
    eng::Log::SetSink([&](eng::Log::Level l, const std::string&) { warnings += l == eng::Log::Level::Warn; }, true);
    // Doubled braces give one literal brace, so the Braces term with the argument 5 becomes {5}.
    eng::Locale::Set({{"Price", "Costs {0} ({1})"}, {"Braces", "{{{0}}}"}, {"Bad", "Level {1}"}, {"Open", "Level {0"},
                      {"Word", "Level {x}"}});
    const std::vector<std::string> two{"5", "cheap"};
    const std::vector<std::string> one{"5"};
    struct Case {
        const char* term;
        const std::vector<std::string>* args;
        const char* shown;
    } cases[] = {
        {"Price", &two, "Costs 5 (cheap)"},
        {"Braces", &one, "{5}"},
        {"Bad", &one, "Level {1}"},      // names a missing argument: unformatted
        {"Open", &one, "Level {0"},      // unclosed
        {"Word", &one, "Level {x}"},     // not a number
        {"Unknown", &one, "Unknown"},    // no such term: the term itself
    };
    for (const Case& c : cases) EXPECT_EQ(eng::Locale::Format(c.term, *c.args), c.shown) << c.term;
    // Bad, Open, Word and Unknown warn once each; Price and Braces do not warn.
    EXPECT_EQ(warnings, 4);
    for (const Case& c : cases) (void)eng::Locale::Format(c.term, *c.args);
    EXPECT_EQ(warnings, 4) << "each fault is logged once";
    // The sink holds a reference to the local counter, so it must be removed before the test
    // returns.
    eng::Log::SetSink(nullptr);
    eng::Locale::Clear();
}

TEST(ProgressBarTest, EmptyRangeShowsFullNeverNaN) {
    // One step into a range two wide: (3 - 2) / (4 - 2) = 0.5.
    EXPECT_FLOAT_EQ(eng::ProgressBar::Normalized(3, 2, 4), 0.5f);
    EXPECT_FLOAT_EQ(eng::ProgressBar::Normalized(7, 5, 5), 1.0f);
    EXPECT_FLOAT_EQ(eng::ProgressBar::Normalized(0, 0, 0), 1.0f);
    // A value that is not a number shows as full, and values outside the range are clamped: 15 of
    // 10 gives 1 and -1 gives 0.
    EXPECT_FLOAT_EQ(eng::ProgressBar::Normalized(NAN, 0, 10), 1.0f);
    EXPECT_FLOAT_EQ(eng::ProgressBar::Normalized(15, 0, 10), 1.0f);
    EXPECT_FLOAT_EQ(eng::ProgressBar::Normalized(-1, 0, 10), 0.0f);
}

// A component whose figure a text reads through a number source.
class SourcedFigure : public eng::Component {
public:
    double figure = 0.0;
    int reads = 0;
    // The owner arrives const, so the cast is needed to count the read. While the component is
    // disabled it hands back last, the number the text already had, which lets a source freeze its
    // figure.
    static double Read(const eng::Component& owner, double last) {
        auto& f = const_cast<SourcedFigure&>(static_cast<const SourcedFigure&>(owner));
        ++f.reads;
        return f.enabled() ? f.figure : last;
    }
};

// Cuts the fraction off; the second parameter is there only to fit the formatter's signature.
std::string FormatSourcedFigure(double v, float) { return "n=" + std::to_string(static_cast<int>(v)); }

TEST(TextTest, ANumberSourceIsReadWhenTheTextIsReadAndEndsWhenTheOwnerGoesOrANumberIsSet) {
    eng::World world;
    eng::Text& text = world.CreateObject("Label").AddComponent<eng::Text>();
    eng::SceneObject& holder = world.CreateObject("Figure");
    SourcedFigure& f = holder.AddComponent<SourcedFigure>();
    f.figure = 3;
    text.SetNumberSource(f, &SourcedFigure::Read, &FormatSourcedFigure);
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(f.reads, 0) << "nothing is worked out until the text is read";
    EXPECT_EQ(text.value(), "n=3");
    f.figure = 7;
    EXPECT_DOUBLE_EQ(text.number(), 7.0);
    EXPECT_EQ(text.value(), "n=7");
    f.SetEnabled(false);
    f.figure = 9;
    EXPECT_EQ(text.value(), "n=7") << "the source may keep the last number";

    world.Destroy(holder);
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(text.value(), "n=7") << "the owner is gone: the text keeps what it showed";

    text.SetNumber(12, &FormatSourcedFigure);
    EXPECT_FALSE(text.hasNumberSource());
    EXPECT_EQ(text.value(), "n=12");
}

// Puts a holdable button on a canvas and logs the clock time of its clicks, so the tests can check
// when they came as well as how many there were.
class HoldableTest : public ::testing::Test {
protected:
    HoldableTest() {
        eng::Time::Reset();
        canvas = &world.CreateObject("Panel");
        canvas->AddComponent<eng::Canvas>();
        button = &canvas->CreateChild("Plus").AddComponent<eng::ButtonHoldable>();
        button->AddListener([this] { clicks.push_back(eng::Time::time()); });
    }
    // Steps until the clock has moved on by the given seconds. The margin of 1e-6 keeps rounding
    // in the summed steps from causing an extra one.
    void Run(double seconds) {
        const double end = eng::Time::time() + seconds;
        while (eng::Time::time() < end - 1e-6) world.Step(1.0f / 60.0f);
    }
    eng::World world;
    eng::SceneObject* canvas = nullptr;
    eng::ButtonHoldable* button = nullptr;
    std::vector<double> clicks;
};

TEST_F(HoldableTest, RepeatsAtHalfASecondThenFasterAndStopsWhenNotInteractable) {
    world.Step(1.0f / 60.0f);
    const double pressedAt = eng::Time::time();
    ASSERT_TRUE(eng::UiInput::PointerDown(*button));
    Run(1.0);
    // In one second of holding, the first repeat comes at 0.5 and the second about 0.425 later, at
    // 0.925; the third would fall after the end.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_NEAR(clicks[0] - pressedAt, 0.5, 0.03);
    EXPECT_NEAR(clicks[1] - pressedAt, 0.925, 0.05);
    // Releasing over the button clicks once more; then nothing repeats.
    eng::UiInput::PointerUp(*button);
    eng::UiInput::PointerClick(*button);
    Run(1.0);
    EXPECT_EQ(clicks.size(), 3u);

    // The wallet runs out: the repeat that makes the button non-interactable is the last, and
    // becoming interactable again does not resume without a new press.
    clicks.clear();
    // Relies on listeners running in the order they were added: the fixture's has already logged
    // the click, so size 2 means the second repeat. Run first, this one would let a third through.
    button->AddListener([this] {
        if (clicks.size() == 2) button->interactable = false;
    });
    eng::UiInput::PointerDown(*button);
    Run(2.0);
    EXPECT_EQ(clicks.size(), 2u);
    button->interactable = true;
    Run(1.0);
    EXPECT_EQ(clicks.size(), 2u);

    // Leaving the button stops the repeats and a release outside does not click.
    eng::UiInput::PointerDown(*button);
    eng::UiInput::PointerExit(*button);
    Run(1.0);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(HoldableTest, PointerChecksFollowCanvasGroupsAndLocks) {
    auto& group = canvas->AddComponent<eng::CanvasGroup>();
    EXPECT_EQ(eng::UiInput::Check(*button), eng::PointerBlock::None);
    group.interactable = false;
    EXPECT_EQ(eng::UiInput::Check(*button), eng::PointerBlock::NotInteractable);
    group.blocksRaycasts = false;
    // Both switches are off now, and not blocking is the reason that is reported.
    EXPECT_EQ(eng::UiInput::Check(*button), eng::PointerBlock::GroupNotBlocking);
    group.interactable = group.blocksRaycasts = true;
    button->locked = true;
    EXPECT_EQ(eng::UiInput::Tap(*button), eng::PointerBlock::NotInteractable);
    EXPECT_TRUE(clicks.empty());
    button->locked = false;
    // The lock is off and the group is open again, so the disabled canvas is the one thing left to
    // stop the tap.
    canvas->GetComponent<eng::Canvas>()->SetEnabled(false);
    EXPECT_EQ(eng::UiInput::Tap(*button), eng::PointerBlock::CanvasHidden);
    EXPECT_TRUE(clicks.empty());
}

}  // namespace
