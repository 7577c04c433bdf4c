// The display: presenting a window's pixels and the time from a press to the
// view's MouseDown. Runs against a private Xvfb (started here, 1280 x 800 x
// 24) unless LUMO_DISPLAY=headless, which gives the headless figures to put
// beside them:
//
//   ./build/release/benchmarks/x11_bench
//   LUMO_DISPLAY=headless ./build/release/benchmarks/x11_bench
//
// Each case reports the median and 90th percentile of single calls
// (median_us, p90_us) besides Google Benchmark's mean.

#include <benchmark/benchmark.h>

#include <Application.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include "PlatformTesting.h"
#include "XvfbServer.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace platform::testing;

namespace {

bool IsX11()
{
	return strcmp(DisplayName(), "x11") == 0;
}

void ReportPercentiles(benchmark::State& state, std::vector<double>& micros)
{
	if (micros.empty())
		return;
	std::sort(micros.begin(), micros.end());
	state.counters["median_us"] = micros[micros.size() / 2];
	state.counters["p90_us"] = micros[micros.size() * 9 / 10];
}

class GradientView : public BView
{
public:
	explicit GradientView(BRect frame) : BView(frame, "gradient", B_FOLLOW_ALL, B_WILL_DRAW) {}

	void Draw(BRect) override
	{
		for (int32 y = 0; y < Bounds().Height(); y += 4) {
			SetHighColor(make_color(uint8(y), uint8(255 - y), 128));
			FillRect(BRect(0, y, Bounds().right, y + 3));
		}
	}

	void MouseDown(BPoint) override { fDowns++; }
	void MouseUp(BPoint) override { fUps++; }

	std::atomic<int32> fDowns{0};
	std::atomic<int32> fUps{0};
};

// Shown at the screen's left-top, 640 x 480.
BWindow* MakeWindow(GradientView** view)
{
	BWindow* window = new BWindow(BRect(0, 0, 639, 479), "bench", B_TITLED_WINDOW, 0);
	*view = new GradientView(window->Bounds());
	window->AddChild(*view);
	window->Show();
	WaitForIdle();
	WaitForDisplay();
	return window;
}

void Close(BWindow* window)
{
	if (window->Lock())
		window->Quit();
	WaitForIdle();
}

// range(0): width, range(1): height of the presented rectangle; range(2): 1
// for plain puts instead of shared memory.
void Present(benchmark::State& state)
{
	if (state.range(2) != 0)
		setenv("LUMO_X11_NO_SHM", "1", 1);
	GradientView* view;
	BWindow* window = MakeWindow(&view);
	unsetenv("LUMO_X11_NO_SHM");
	if (IsX11() && UsesSharedMemory(window) != (state.range(2) == 0)) {
		state.SkipWithError("the display did not take the asked present path");
		Close(window);
		return;
	}
	const BRect dirty(100, 100, 100 + state.range(0) - 1, 100 + state.range(1) - 1);
	std::vector<double> micros;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		// Each present first waits until the server is done with the last
		// one, so in a loop this is the completed present.
		PresentAgain(window, dirty);
		micros.push_back(
		    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
		        .count());
	}
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1) * 4);
	ReportPercentiles(state, micros);
	Close(window);
}
BENCHMARK(Present)
    ->ArgNames({"w", "h", "plain"})
    ->Args({640, 480, 0})
    ->Args({50, 20, 0})
    ->Args({640, 480, 1})
    ->Args({50, 20, 1})
    ->Iterations(2000);

// One present, then until the pixels are on the screen (the display's sync:
// a message to itself through the server and a round trip after the put).
void PresentShown(benchmark::State& state)
{
	if (state.range(2) != 0)
		setenv("LUMO_X11_NO_SHM", "1", 1);
	GradientView* view;
	BWindow* window = MakeWindow(&view);
	unsetenv("LUMO_X11_NO_SHM");
	// 0 x 0: the sync alone, to subtract.
	const BRect dirty(0, 0, state.range(0) - 1, state.range(1) - 1);
	std::vector<double> micros;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		if (dirty.IsValid())
			PresentAgain(window, dirty);
		WaitForDisplay();
		micros.push_back(
		    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
		        .count());
	}
	ReportPercentiles(state, micros);
	Close(window);
}
BENCHMARK(PresentShown)
    ->ArgNames({"w", "h", "plain"})
    ->Args({640, 480, 0})
    ->Args({50, 20, 0})
    ->Args({640, 480, 1})
    ->Args({50, 20, 1})
    ->Args({0, 0, 0})
    ->Iterations(1000);

// A press (XTest on a real server, the test API on the headless display)
// until the view's MouseDown has run.
void PressToMouseDown(benchmark::State& state)
{
	GradientView* view;
	BWindow* window = MakeWindow(&view);
	xcb_connection_t* connection = IsX11() ? xcb_connect(NULL, NULL) : NULL;
	xcb_window_t root = 0;
	if (connection != NULL) {
		root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
		xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, 320, 240, 0);
		xcb_flush(connection);
		free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), NULL));
		WaitForDisplay();
		WaitForIdle();
	}
	auto waitFor = [](std::atomic<int32>& counter, int32 value) {
		while (counter.load() < value)
			std::this_thread::yield();
	};
	std::vector<double> micros;
	int32 presses = 0;
	for (auto _ : state) {
		presses++;
		auto start = std::chrono::steady_clock::now();
		if (connection != NULL) {
			xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
			                    0);
			xcb_flush(connection);
		} else {
			MouseDown(window, BPoint(320, 240));
		}
		waitFor(view->fDowns, presses);
		micros.push_back(
		    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
		        .count());
		state.PauseTiming();
		if (connection != NULL) {
			xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
			                    0);
			xcb_flush(connection);
		} else {
			MouseUp(window, BPoint(320, 240));
		}
		waitFor(view->fUps, presses);
		// Apart enough not to count as double clicks.
		snooze(1000);
		state.ResumeTiming();
	}
	ReportPercentiles(state, micros);
	if (connection != NULL)
		xcb_disconnect(connection);
	Close(window);
}
BENCHMARK(PressToMouseDown)->Iterations(500)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
	XvfbServer server;
	const char* display = getenv("LUMO_DISPLAY");
	if (display == NULL || strcmp(display, "headless") != 0) {
		std::string error;
		if (!server.Start(&error)) {
			fprintf(stderr, "x11_bench: %s\n", error.c_str());
			return 2;
		}
		setenv("DISPLAY", server.Display().c_str(), 1);
		setenv("LUMO_DISPLAY", "x11", 1);
	}
	benchmark::Initialize(&argc, argv);
	new BApplication("application/x-vnd.lumo-x11-bench");
	fprintf(stderr, "display: %s\n", DisplayName());
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
