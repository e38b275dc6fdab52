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

// no_proxy as command-line clients read it, and proxy ports that are
// numbers from 1 to 65535 or an error naming the variable.
TEST(Proxy, NoProxyNetworksAndPortErrors) {
    const std::pair<const char*, const char*> bypass[] = {  // no_proxy, hosts asked directly | through the proxy
        {"127.0.0.0/8", "127.0.0.1 | 128.0.0.1 [::1] localhost"}, {"10.1.0.0/15", "10.0.255.1 | 10.2.0.1"},
        {"0.0.1 .0.0.1,0.1", "| 127.0.0.1"}, {"127.0.0.1,localhost", "127.0.0.1 localhost | 127.0.0.2"},
        {"::1/128", "[::1] | [::2]"}, {"[::1]", "[::1] [0:0::1] |"}, {"::/0", "[2001:db8::5] | 127.0.0.1"},
        {"2001:db8::/32", "[2001:DB8:ffff::1] | [2001:db9::1]"}, {"0.0.0.0/0", "1.2.3.4 | [::ffff:127.0.0.1]"},
        {"127.0.0.0/33 127.0.0.0/8x 127.0.0.0/", "| 127.0.0.1"}, {"1", "host.1 | 1.2.3.1"}, {"*", "[::1] x |"},
    };
    NetEnvironment environment;
    environment.httpProxy = "proxy.example:3128";
    ProxyServer proxy;
    ByteString problem;
    for (const auto& [noProxy, hosts] : bypass) {
        environment.noProxy = noProxy;
        bool direct = true;
        for (const ByteString& host : split(ByteString(hosts), ' ')) {
            if (host == "|") direct = false;
            if (host == "|" || host.empty()) continue;
            ASSERT_TRUE(proxyFor(environment, false, host, proxy, problem));
            EXPECT_EQ(proxy.host.empty(), direct) << noProxy << " for " << host.toStdString();
        }
    }
    environment.noProxy.clear();
    environment.httpsProxyName = "HTTPS_PROXY";
    const std::pair<const char*, const char*> ports[] = {
        {"p:0", nullptr}, {"p:65536", nullptr}, {"p:4294967376", nullptr}, {"p:80x", nullptr}, {"p:-1", nullptr},
        {"p:+80", nullptr}, {"p:8 0", nullptr}, {"p:80?x", nullptr}, {"[::1]:0", nullptr}, {"p:65535", "p:65535"},
        {"p:000080", "p:80"}, {"http://u@p:01/", "p:1"}, {"p:", "p:1080"}, {"[::1]:8080", "[::1]:8080"},
    };
    for (const auto& [value, expected] : ports) {
        environment.httpProxy = environment.httpsProxy = value;
        EXPECT_EQ(proxyFor(environment, false, "h", proxy, problem), expected != nullptr) << value;
        if (expected) {
            EXPECT_EQ(proxy.host + ":" + textFromU16(proxy.port), expected);
            continue;
        }
        EXPECT_EQ(problem, "The proxy set for web locations (http_proxy) has a port that is not a number from 1 to 65535.");
        EXPECT_FALSE(proxyFor(environment, true, "h", proxy, problem));
        EXPECT_EQ(problem, "The proxy set for secure locations (HTTPS_PROXY) has a port that is not a number from 1 to 65535.");
    }
}

}  // namespace
}  // namespace orv
