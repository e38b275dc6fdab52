// Where redirects lead, Content-Range totals and the choice of proxy.
#include <gtest/gtest.h>

#include "net/http_answer.h"
#include "net/proxy.h"
#include "support/numbers.h"

namespace orv {
namespace {

TEST(HttpAnswer, ReferencesResolveOrAreRefused) {
    const char* cases[][3] = {  // base, reference, the URL (null: refused)
        {"", "HTTP://Example.com", "HTTP://Example.com/"}, {"", " http://h:8080/a/./b/../c?x=1#f ", "http://h:8080/a/c?x=1"},
        {"", "http://[::1]:81\\x", "http://[::1]:81/x"},   {"http://h/a/b/c?q", "../d", "http://h/a/d"},
        {"http://h/a/b", "?z", "http://h/a/b?z"},          {"http://h/a", "//other:1/p", "http://other:1/p"},
        {"https://h/a", "/x y/\xC3\xBC", "https://h/x%20y/%C3%BC"}, {"http://h/", "../../..", "http://h/"},
        {"", "/relative", nullptr},     {"http://h/", "http://h:0/", nullptr}, {"http://h/", "http://h:99999/", nullptr},
        {"http://h/", "http://a b/", nullptr}, {"http://h/", "http://u@h/", nullptr}, {"http://h/", "http://[::1/", nullptr},
        {"http://h/", "a\x7f", nullptr},
    };
    for (const auto& [base, reference, expected] : cases) {
        ByteString url;
        EXPECT_EQ(resolveReference(base, reference, url) ? url.toStdString() : "refused", expected ? expected : "refused");
    }
}

TEST(HttpAnswer, ContentRangeTotals) {
    const std::pair<const char*, const char*> cases[] = {
        {"bytes 0-0/1234", "1234"}, {"BYTES  0-0/007", "7"}, {"bytes 0-0/*", nullptr}, {"bytes 5-4/10", nullptr},
        {"bytes 0-10/10", nullptr}, {"items 0-0/5", nullptr}, {"bytes 0-0/12x", nullptr}, {"bytes 0-0/", nullptr},
    };
    for (const auto& [value, expected] : cases) {
        ByteString total;
        EXPECT_EQ(contentRangeTotal(value, total) ? total.toStdString() : "refused", expected ? expected : "refused");
    }
}

TEST(Proxy, ChosenByTheVariablesAndTheirExceptions) {
    NetEnvironment environment;
    environment.httpProxy = "http://u:p%40ss@proxy.example:3128/";
    environment.httpsProxy = "socks5://proxy.example";
    environment.noProxy = ".internal, 10.0.0.1";
    const std::pair<const char*, const char*> cases[] = {
        {"example.com", "proxy.example:3128 u p@ss"}, {"a.INTERNAL", ":0  "}, {"internal", ":0  "},
        {"xinternal", "proxy.example:3128 u p@ss"},   {"10.0.0.1", ":0  "},
    };
    ProxyServer proxy;
    ByteString problem;
    for (const auto& [host, expected] : cases) {
        EXPECT_TRUE(proxyFor(environment, false, host, proxy, problem));
        EXPECT_EQ(proxy.host + ":" + textFromU16(proxy.port) + " " + proxy.user + " " + proxy.password, expected);
    }
    EXPECT_FALSE(proxyFor(environment, true, "example.com", proxy, problem));
    EXPECT_EQ(problem, "The proxy set for secure locations (https_proxy) is not an HTTP proxy.");
    environment.httpsProxy = "[::1]";
    ASSERT_TRUE(proxyFor(environment, true, "example.com", proxy, problem));
    EXPECT_EQ(proxy.host + ":" + textFromU16(proxy.port), "[::1]:1080");
}

}  // namespace
}  // namespace orv
