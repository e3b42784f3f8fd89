// The program's context and its dedicated start-up thread.
#include "shell/app_context.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace quorlane::shell {
namespace {

// The generated context must describe a single window labelled "main" that loads index.html, with
// fixed size limits, and carry a PNG icon, a page lookup that finds "/index.html", and a script
// rule limited to the page's own origin.
TEST(AppContextTest, DescribesTheOneWindowAndItsPage) {
  const AppContext context = build_generated_context();
  EXPECT_EQ(context.product_name, "Quorlane");
  EXPECT_EQ(context.version, "2.5.5");
  EXPECT_EQ(context.identifier, "com.velbo.quorlane");
  EXPECT_EQ(context.window.label, "main");
  EXPECT_EQ(context.window.url, "index.html");
  EXPECT_EQ(context.window.title, "Quorlane - Productivity & Activity Monitor");
  EXPECT_EQ(context.window.width, 1120);
  EXPECT_EQ(context.window.height, 780);
  EXPECT_EQ(context.window.min_width, 860);
  EXPECT_EQ(context.window.min_height, 600);
  EXPECT_TRUE(context.window.centered && context.window.visible && context.window.resizable);
  // "\x89PNG" is the start of the PNG signature, so the icon field holds the image bytes
  // themselves rather than a path or empty text.
  EXPECT_TRUE(context.window_icon_png.starts_with("\x89PNG"));
  ASSERT_NE(context.page_file, nullptr);
  EXPECT_TRUE(context.page_file("/index.html"));
  EXPECT_NE(context.content_security_policy.find("script-src 'self'"), std::string::npos);
  // Searching for the bare word "unsafe" catches every CSP keyword that starts with it, such as
  // 'unsafe-inline' or 'unsafe-eval'.
  EXPECT_EQ(context.content_security_policy.find("unsafe"), std::string::npos);
}

TEST(AppContextTest, BuildsOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  // The lambda runs on the dedicated thread: it reads that thread's own stack size through the
  // glibc-specific pthread_getattr_np and records whether it is another thread than the caller,
  // then builds the context there.
  const AppContext context = build_context_on_dedicated_thread([&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    other_thread = pthread_equal(caller, pthread_self()) == 0;
    return build_generated_context();
  });
  EXPECT_TRUE(other_thread);
  // 8U * 1024 * 1024 is 8388608 bytes; GE allows the system to round the requested stack size up.
  EXPECT_GE(stack, 8U * 1024 * 1024);
  EXPECT_EQ(context.window.label, "main");
}

// A builder that throws must not hand the exception back to the caller: the process exits with
// status 101 and writes the matching message to stderr, which EXPECT_EXIT observes in a child
// process.
TEST(AppContextDeathTest, FailedBuildEndsTheProcessWith101) {
  EXPECT_EXIT((void)build_context_on_dedicated_thread(
                  []() -> AppContext { throw std::runtime_error("broken"); }),
              ::testing::ExitedWithCode(101), "application context failed fatally");
}

}  // namespace
}  // namespace quorlane::shell
