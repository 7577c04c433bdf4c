/*
 * Exercises the assertion and debugger calls by swapping the debugger hook for a recorder and then
 * inspecting the text it collected. The fixture empties the shared list and installs the recorder
 * before each of its tests, and puts the earlier hook back afterwards. Which macro cases are
 * compiled depends on NDEBUG: one set expects reports, the other expects silence. The cases
 * outside the fixture do not record: one toggles the runtime flag, the other lets the default hook
 * end a child process.
 */
#include <Debug.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex sReportsLock;
std::vector<std::string> sReports;

// The lock is needed because one test reports from four threads at once. The text is copied into a
// std::string, so the list does not depend on the caller's buffer.
void RecordReport(const char* report)
{
	std::lock_guard<std::mutex> lock(sReportsLock);
	sReports.push_back(report);
}

// Captures reports for the test's duration and puts back the hook that
// TestMain installed.
class DebugReports : public testing::Test
{
protected:
	void SetUp() override
	{
		sReports.clear();
		fPrevious = BPrivate::SetDebuggerHook(RecordReport);
	}

	void TearDown() override { BPrivate::SetDebuggerHook(fPrevious); }

	BPrivate::DebuggerHook fPrevious = NULL;
};

TEST_F(DebugReports, AssertReportCarriesPathLineAndExpression)
{
	EXPECT_EQ(_debuggerAssert("lumotree/LumoTreeNode", 42, "NULL == ownership->nextSibling"), 0);
	ASSERT_EQ(sReports.size(), 1u);
	EXPECT_EQ(sReports[0],
	          "Assert failed: lumotree/LumoTreeNode:42: NULL == ownership->nextSibling");
}

#ifndef NDEBUG
TEST_F(DebugReports, AssertMacroReportsOnlyFailures)
{
	int value = 2;
	ASSERT(value == 2);
	EXPECT_TRUE(sReports.empty());

	// Names the line of the ASSERT below, so the two statements must stay adjacent.
	const int line = __LINE__ + 1;
	ASSERT(value + 1 == 4);
	ASSERT_EQ(sReports.size(), 1u);
	const std::string expected =
	    std::string(__FILE__) + ":" + std::to_string(line) + ": value + 1 == 4";
	EXPECT_NE(sReports[0].find(expected), std::string::npos) << sReports[0];
}

TEST_F(DebugReports, AssertEvaluatesItsExpressionOnce)
{
	int calls = 0;
	// Fails on purpose, as 1 > 5 is false: a macro that evaluated the expression again for its
	// report would leave calls at 2.
	ASSERT(++calls > 5);
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(sReports.size(), 1u);
}

TEST_F(DebugReports, AssertWithMessageCarriesMessageAndExpression)
{
	bool found = false;
	ASSERT_WITH_MESSAGE(found, "must have a valid selection item!");
	ASSERT_EQ(sReports.size(), 1u);
	EXPECT_NE(sReports[0].find("must have a valid selection item!"), std::string::npos);
	EXPECT_NE(sReports[0].find("(found)"), std::string::npos);
	EXPECT_NE(sReports[0].find(__FILE__), std::string::npos);
}

TEST_F(DebugReports, DebuggerMacroReportsItsMessage)
{
	DEBUGGER("from the macro");
	ASSERT_EQ(sReports.size(), 1u);
	EXPECT_EQ(sReports[0], "Debugger call: from the macro");
}
#else
TEST_F(DebugReports, AssertionMacrosAreInactiveUnderNdebug)
{
	int calls = 0;
	ASSERT(++calls > 5);
	ASSERT_WITH_MESSAGE(++calls > 5, "never evaluated");
	DEBUGGER("never reported");
	EXPECT_EQ(calls, 0);
	EXPECT_TRUE(sReports.empty());
}
#endif

TEST_F(DebugReports, DebuggerCallReportsItsMessage)
{
	debugger("Should not be here");
	ASSERT_EQ(sReports.size(), 1u);
	EXPECT_EQ(sReports[0], "Debugger call: Should not be here");
}

TEST_F(DebugReports, ReportsFromOtherThreadsReachTheHook)
{
	std::vector<std::thread> threads;
	for (int i = 0; i < 4; i++)
		threads.emplace_back([] { debugger("from a thread"); });
	for (std::thread& thread : threads)
		thread.join();
	// All threads are joined by now, so the list can be read without the lock.
	EXPECT_EQ(sReports.size(), 4u);
}

TEST_F(DebugReports, SetDebuggerHookReturnsThePreviousHook)
{
	EXPECT_EQ(BPrivate::SetDebuggerHook(NULL), &RecordReport);
	// NULL stands for the default hook, both ways.
	EXPECT_EQ(BPrivate::SetDebuggerHook(RecordReport), nullptr);
}

TEST(Debug, RuntimeFlagIsOffUntilSet)
{
	EXPECT_FALSE(_rtDebugFlag);
	EXPECT_FALSE(IS_DEBUG_ENABLED());
	SET_DEBUG_ENABLED(true);
	EXPECT_TRUE(_rtDebugFlag);
	SET_DEBUG_ENABLED(false);
	EXPECT_FALSE(IS_DEBUG_ENABLED());
}

TEST(DebugDeathTest, DefaultHookAborts)
{
	// The threadsafe style runs the test program afresh for the child, and the hook set to NULL
	// there does not reach this process.
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_DEATH(
	    {
		    BPrivate::SetDebuggerHook(NULL);
		    debugger("fatal report");
	    },
	    "Debugger call: fatal report");
}

STATIC_ASSERT(sizeof(int32) == 4);

} // namespace
