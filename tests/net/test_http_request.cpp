// The HTTP client against scripted servers on the loopback interface.
#include <gtest/gtest.h>

#include "net/http_request.h"
#include "tests/net/script_server.h"

namespace orv {
namespace {

using testing::ScriptServer;
using testing::ServerEnd;

// Sends a request for `path` and finishes it, ready for the response.
bool startExchange(HttpRequest& request, uint16_t port, uint32_t type, const ByteString& path = "/file.bin") {
    SocketHandle socket;
    return request.Attach(socket) && request.SetServer("127.0.0.1", port, "", "", 0) &&
           request.SendRequest(type, path, "", "") && request.FinaliseHeaders() && request.FinaliseRequest();
}

struct Response {
    bool statusOk = false;
    bool headersOk = false;
    ByteString version, code, reason;
    ByteStringList lines;
    ByteString errors;
};

Response exchange(HttpRequest& request, uint16_t port, uint32_t type) {
    Response r;
    if (!startExchange(request, port, type)) {
        r.errors = request.TakeErrorText();
        return r;
    }
    r.statusOk = request.ReceiveStatus(r.version, r.code, r.reason);
    r.headersOk = r.statusOk && request.ReceiveHeaders(r.lines);
    r.errors = request.TakeErrorText();
    return r;
}

TEST(HttpParseUrl, SplitsSchemeHostPortAndPath) {
    ByteString scheme, host, path;
    uint16_t port = 7;
    EXPECT_FALSE(HttpRequest::ParseUrl("www.example.com/setup.exe", scheme, host, port, path));
    EXPECT_TRUE(scheme.empty() && host.empty() && path.empty());
    EXPECT_EQ(port, 0);

    ASSERT_TRUE(HttpRequest::ParseUrl("http://example.com\\dl\\a.zip?x=1#f", scheme, host, port, path));
    EXPECT_EQ(scheme, "http");
    EXPECT_EQ(host, "example.com");
    EXPECT_EQ(path, "/dl/a.zip?x=1#f");
    EXPECT_EQ(port, 0);

    ASSERT_TRUE(HttpRequest::ParseUrl("HTTP://example.com:8080", scheme, host, port, path));
    EXPECT_EQ(host, "example.com");
    EXPECT_EQ(port, 8080);
    EXPECT_EQ(path, "/");
}

TEST(HttpRequest, RequestLineAndAuthorizationBytes) {
    ScriptServer server({"HTTP/1.1 200 OK\r\n\r\n"});
    ASSERT_TRUE(server.bound());
    HttpRequest request;
    SocketHandle socket;
    ASSERT_TRUE(request.Attach(socket));
    ASSERT_TRUE(request.SetServer("127.0.0.1", server.port(), "Aladdin", "open sesame", 0));
    ASSERT_TRUE(request.SendRequest(kHttpHead, "files/a b.zip", "", "lang=en"));
    ASSERT_TRUE(request.SendHeader("Host", "example.com"));
    ASSERT_TRUE(request.FinaliseHeaders() && request.FinaliseRequest());
    ByteString v, c, r;
    ASSERT_TRUE(request.ReceiveStatus(v, c, r));
    ByteStringList lines;
    ASSERT_TRUE(request.ReceiveHeaders(lines));
    request.Reset();
    EXPECT_EQ(server.received(),
              "HEAD /files/a b.zip?lang=en HTTP/1.1\r\n"
              "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
              "Host: example.com\r\n\r\n");
}

TEST(HttpRequest, ProxyRequestLineCarriesServerAndPort) {
    ScriptServer proxy({"HTTP/1.0 200 OK\r\n\r\n"});
    ASSERT_TRUE(proxy.bound());
    HttpRequest request;
    SocketHandle socket;
    ASSERT_TRUE(request.Attach(socket));
    request.SetProxy("127.0.0.1", proxy.port(), "me", "pw", 0);
    ASSERT_TRUE(request.SetServer("downloads.example.com", 80, "", "", 0));
    ASSERT_TRUE(request.SendRequest(kHttpGet, "/a.zip", "1.0", ""));
    ASSERT_TRUE(request.FinaliseHeaders() && request.FinaliseRequest());
    ByteString v, c, r;
    ASSERT_TRUE(request.ReceiveStatus(v, c, r));
    request.Reset();
    EXPECT_EQ(proxy.received(),
              "GET http://downloads.example.com:80/a.zip HTTP/1.0\r\n"
              "Proxy-Authorization: Basic bWU6cHc=\r\n\r\n");
}

TEST(HttpRequest, StatusAndHeadersArriveInPieces) {
    // A CR at the end of a piece must wait for the LF of the next one.
    ScriptServer server({"\r\n\r\nHT", "TP/1.1  404   Not  Found \r", "\nConnection: close\r", "\n\r\n"});
    ASSERT_TRUE(server.bound());
    HttpRequest request;
    Response r = exchange(request, server.port(), kHttpGet);
    ASSERT_TRUE(r.headersOk) << r.errors.toStdString();
    EXPECT_EQ(r.version, "HTTP/1.1");
    EXPECT_EQ(r.code, "404");
    EXPECT_EQ(r.reason, "Not  Found ");
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], "Connection: close");
    EXPECT_TRUE(request.closeAfterResponse());
    EXPECT_EQ(request.state(), 6u);
}

TEST(HttpRequest, ContentLengthInAnyCaseFirstOneWins) {
    ScriptServer server({"HTTP/1.1 200 OK\r\ncontent-LENGTH:    10\r\nContent-Length: 99\r\n"
                         "X-Other: y\r\n\r\nbody"});
    ASSERT_TRUE(server.bound());
    HttpRequest request;
    Response r = exchange(request, server.port(), kHttpGet);
    ASSERT_TRUE(r.headersOk) << r.errors.toStdString();
    EXPECT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(request.contentLength(), Decimal(10));
    EXPECT_EQ(request.remainingLength(), Decimal(10));
    EXPECT_FALSE(request.closeAfterResponse());
}

TEST(HttpRequest, ChunkedResponseHasNoLength) {
    ScriptServer server({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"});
    ASSERT_TRUE(server.bound());
    HttpRequest request;
    Response r = exchange(request, server.port(), kHttpGet);
    ASSERT_TRUE(r.headersOk) << r.errors.toStdString();
    EXPECT_TRUE(request.chunked());
    EXPECT_TRUE(request.contentLength().isZero());
}

TEST(HttpRequest, HeadEndsTheExchangeAndTheNextRequestReconnects) {
    ScriptServer first({"HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n"});
    ASSERT_TRUE(first.bound());
    HttpRequest request;
    Response r = exchange(request, first.port(), kHttpHead);
    ASSERT_TRUE(r.headersOk) << r.errors.toStdString();
    EXPECT_EQ(request.state(), 0u);
    EXPECT_TRUE(request.contentLength().isZero());
    EXPECT_FALSE(request.closeAfterResponse());

    ScriptServer second({"HTTP/1.1 204 No Content\r\n\r\n"});
    ASSERT_TRUE(second.bound());
    ASSERT_TRUE(request.SetServer("127.0.0.1", second.port(), "", "", 0));
    ASSERT_TRUE(request.SendRequest(kHttpHead, "/", "", ""));
    EXPECT_EQ(request.state(), 2u);
    request.Reset();
    EXPECT_TRUE(first.accepted());
    EXPECT_TRUE(second.accepted());
}

TEST(HttpRequest, CallsInTheWrongStateFailWithTheirMessage) {
    HttpRequest request;
    ByteString v, c, r;
    ByteStringList lines;
    EXPECT_FALSE(request.Reset());
    EXPECT_FALSE(request.SetServer("h", 80, "", "", 0));
    EXPECT_FALSE(request.SendRequest(kHttpHead, "/", "", ""));
    EXPECT_FALSE(request.SendHeader("Host", "h"));
    EXPECT_EQ(request.TakeErrorText(), "Error:  Socket structure not attached.\n"
                                       "Error:  Socket structure not attached.\n"
                                       "Error:  Socket structure not attached.\n"
                                       "Error:  Socket structure not attached.\n");
    EXPECT_TRUE(request.TakeErrorText().empty());

    SocketHandle socket;
    ASSERT_TRUE(request.Attach(socket));
    EXPECT_FALSE(request.SendRequest(kHttpHead, "/", "", ""));
    EXPECT_FALSE(request.FinaliseHeaders());
    EXPECT_FALSE(request.ReceiveStatus(v, c, r));
    EXPECT_EQ(request.TakeErrorText(), "Error:  Server name not defined.\n"
                                       "Error:  Socket not connected.  Request must be sent first.\n"
                                       "Error:  Socket not connected.  Request must be sent first.\n");

    ScriptServer server({"HTTP/1.1 200 OK\r\n\r\n"});
    ASSERT_TRUE(server.bound());
    ASSERT_TRUE(request.SetServer("127.0.0.1", server.port(), "", "", 0));
    EXPECT_FALSE(request.SendRequest(7, "/", "", ""));
    EXPECT_EQ(request.state(), 1u);  // connected; the next request uses this connection
    ASSERT_TRUE(request.SendRequest(kHttpGet, "/", "", ""));
    EXPECT_FALSE(request.FinaliseRequest());
    EXPECT_FALSE(request.ReceiveStatus(v, c, r));
    EXPECT_FALSE(request.ReceiveHeaders(lines));
    ASSERT_TRUE(request.FinaliseHeaders());
    EXPECT_FALSE(request.SendHeader("X-Late", "1"));
    EXPECT_FALSE(request.FinaliseHeaders());
    EXPECT_EQ(request.state(), 3u);
    EXPECT_EQ(request.TakeErrorText(),
              "Error:  Unrecognized request type.  'GET', 'POST', and 'HEAD' are supported.\n"
              "Error:  Unable to finalize the request.  Headers have not been finalized.\n"
              "Error:  Unable to receive the response.  Response already received or request has not been "
              "finalized.\n"
              "Error:  Unable to receive headers.  Headers already received or response has not been received.\n"
              "Error:  Unable to send the header.  Headers have already been finalized.\n"
              "Error:  Unable to finalize the headers.  Headers have already been finalized.\n");
    ASSERT_TRUE(request.FinaliseRequest());
    ASSERT_TRUE(request.ReceiveStatus(v, c, r));
    EXPECT_FALSE(request.ReceiveStatus(v, c, r));
    request.Reset();
    EXPECT_EQ(server.received(), "GET / HTTP/1.1\r\n\r\n");
}

TEST(HttpRequest, PeerClosingEarlyFailsWithoutEndingTheProgram) {
    ScriptServer server({}, ServerEnd::CloseAtOnce);
    ASSERT_TRUE(server.bound());
    HttpRequest request;
    SocketHandle socket;
    ASSERT_TRUE(request.Attach(socket));
    ASSERT_TRUE(request.SetServer("127.0.0.1", server.port(), "", "", 0));
    ASSERT_TRUE(request.SendRequest(kHttpGet, "/", "", ""));
    ASSERT_TRUE(server.accepted());  // and closed again
    // Writing to the closed connection fails (reset) instead of raising a signal.
    const ByteString big(64 * 1024, 'x');
    bool failed = false;
    for (int i = 0; i < 64 && !failed; ++i) failed = !request.SendHeader("X-Big", big);
    EXPECT_TRUE(failed);
    EXPECT_EQ(request.state(), 2u);
    EXPECT_NE(request.TakeErrorText().find(ByteString("Error:  Unable to send the header 'X-Big'.\n")),
              ByteString::npos);
}

}  // namespace
}  // namespace orv
