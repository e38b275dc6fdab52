// The HTTP client against scripted servers on the loopback interface.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "net/http_request.h"
#include "tests/net/piece_socket.h"
#include "tests/net/script_server.h"

namespace orv {
namespace {

using testing::ScriptServer;
using testing::ServerEnd;

// Sends a request to the server on `port`: the status line's parts and the
// header lines that came back, or nothing when a step failed.
ByteStringList exchange(HttpRequest& request, uint16_t port, uint32_t type = kHttpGet,
                        const SocketHandle& socket = SocketHandle()) {
    ByteString version, code, reason;
    ByteStringList lines;
    if (!request.Attach(socket) || !request.SetServer("127.0.0.1", port, "", "", 0) ||
        !request.SendRequest(type, "/file.bin", "", "") || !request.FinaliseHeaders() ||
        !request.FinaliseRequest() || !request.ReceiveStatus(version, code, reason) || !request.ReceiveHeaders(lines))
        return {};
    lines.insert(lines.begin(), {version, code, reason});
    return lines;
}

// Servers are declared before requests: a request, destroyed first, closes
// the connection its server waits on.

TEST(HttpParseUrl, BackslashesAreSlashesAndQueryStaysInPath) {
    ByteString scheme, host, path;
    uint16_t port = 7;
    ASSERT_TRUE(HttpRequest::ParseUrl("http://example.com\\dl\\a.zip?x=1#f", scheme, host, port, path));
    EXPECT_EQ(scheme + " " + host + " " + path, "http example.com /dl/a.zip?x=1#f");
    EXPECT_EQ(port, 0);
}

TEST(HttpRequest, ProxyRequestLineAndBothAuthorizations) {
    ScriptServer proxy({"HTTP/1.0 200 OK\r\n\r\n"});
    HttpRequest request;
    SocketHandle socket;
    ASSERT_TRUE(request.Attach(socket));
    request.SetProxy("127.0.0.1", proxy.port(), "me", "pw", 0);
    ASSERT_TRUE(request.SetServer("downloads.example.com", 8080, "Aladdin", "open sesame", 0) &&
                request.SendRequest(kHttpHead, "files/a b.zip", "1.0", "lang=en") &&
                request.SendHeader("Host", "downloads.example.com") && request.FinaliseHeaders() &&
                request.FinaliseRequest())
        << request.TakeErrorText().toStdString();
    request.Reset();
    EXPECT_EQ(proxy.received(), "HEAD http://downloads.example.com:8080/files/a b.zip?lang=en HTTP/1.0\r\n"
                                "Proxy-Authorization: Basic bWU6cHc=\r\n"
                                "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
                                "Host: downloads.example.com\r\n\r\n");
}

TEST(HttpRequest, StatusAndHeadersArriveInPieces) {
    // Empty lines come before the status line; a CR at the end of a piece
    // must wait for the LF of the next one.
    ScriptServer server({"\r\n\r\nHT", "TP/1.1  404   Not  Found \r", "\nConnection: close\r", "\n\r\n"});
    HttpRequest request;
    const ByteStringList expected{"HTTP/1.1", "404", "Not  Found ", "Connection: close"};
    EXPECT_EQ(exchange(request, server.port()), expected) << request.TakeErrorText().toStdString();
    EXPECT_TRUE(request.closeAfterResponse());
    EXPECT_EQ(request.state(), 6u);
}

TEST(HttpRequest, ContentLengthInAnyCaseFirstOneWinsChunkedHasNone) {
    ScriptServer server({"HTTP/1.1 200 OK\r\ncontent-LENGTH:    10\r\nContent-Length: 99\r\nX-Other: y\r\n\r\nbody"});
    ScriptServer chunked({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"});
    HttpRequest request, chunkedRequest;
    EXPECT_EQ(exchange(request, server.port()).size(), 6u) << request.TakeErrorText().toStdString();
    EXPECT_EQ(request.contentLength(), Decimal(10));
    EXPECT_EQ(request.remainingLength(), Decimal(10));
    EXPECT_FALSE(request.closeAfterResponse());

    ASSERT_FALSE(exchange(chunkedRequest, chunked.port()).empty()) << chunkedRequest.TakeErrorText().toStdString();
    EXPECT_TRUE(chunkedRequest.chunked());
    EXPECT_TRUE(chunkedRequest.contentLength().isZero());
}

TEST(HttpRequest, HeadLimitIsHitAtTheSameByteWhateverThePieces) {
    for (uint32_t extra : {0u, 1u}) {
        std::string head = "\r\nHTTP/1.1 200 OK\r\nX: ";
        head.append(kMaxHttpHeaderBytes + extra - head.size() - 4, 'b');
        head += "\r\n\r\nbody";
        for (uint32_t largest : {1u, 7u, 4096u, 1u << 20}) {
            auto feed = std::make_shared<testing::PieceFeed>(testing::PieceFeed{head, largest, 7});
            HttpRequest request;
            const ByteStringList lines = exchange(request, 80, kHttpGet, testing::PieceSocket(feed));
            EXPECT_EQ(lines.size(), extra == 0 ? 4u : 0u) << largest;
            EXPECT_EQ(request.TakeErrorText(),
                      extra == 0 ? "" : "Error:  The HTTP response headers are longer than 65536 bytes.\n");
        }
    }
}

TEST(HttpRequest, HeadEndsTheExchangeAndTheNextRequestReconnects) {
    ScriptServer first({"HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n"});
    ScriptServer second({"HTTP/1.1 204 No Content\r\n\r\n"});
    HttpRequest request;
    ASSERT_FALSE(exchange(request, first.port(), kHttpHead).empty()) << request.TakeErrorText().toStdString();
    EXPECT_EQ(request.state(), 0u);
    EXPECT_TRUE(request.contentLength().isZero());
    EXPECT_FALSE(request.closeAfterResponse());

    ASSERT_TRUE(request.SetServer("127.0.0.1", second.port(), "", "", 0) &&
                request.SendRequest(kHttpHead, "/", "", ""));
    EXPECT_EQ(request.state(), 2u);
    request.Reset();
    EXPECT_EQ(first.received(), "HEAD /file.bin HTTP/1.1\r\n\r\n");
    EXPECT_EQ(second.received(), "HEAD / HTTP/1.1\r\n");
}

TEST(HttpRequest, CallsInTheWrongStateFailWithTheirMessage) {
    ScriptServer server({"HTTP/1.1 200 OK\r\n\r\n"});
    HttpRequest request;
    SocketHandle socket;
    ByteString v, c, r;
    ByteStringList lines;
    // Each call in turn, and the error it adds (none for a call that succeeds).
    const std::pair<std::function<bool()>, const char*> steps[] = {
        {[&] { return request.Reset(); }, "Socket structure not attached."},
        {[&] { return request.SetServer("h", 80, "", "", 0); }, "Socket structure not attached."},
        {[&] { return request.SendRequest(kHttpHead, "/", "", ""); }, "Socket structure not attached."},
        {[&] { return request.SendHeader("Host", "h"); }, "Socket structure not attached."},
        {[&] { return request.Attach(socket); }, nullptr},
        {[&] { return request.SendRequest(kHttpHead, "/", "", ""); }, "Server name not defined."},
        {[&] { return request.FinaliseHeaders(); }, "Socket not connected.  Request must be sent first."},
        {[&] { return request.ReceiveStatus(v, c, r); }, "Socket not connected.  Request must be sent first."},
        {[&] { return request.SetServer("127.0.0.1", server.port(), "", "", 0); }, nullptr},
        {[&] { return request.SendRequest(7, "/", "", ""); },
         "Unrecognized request type.  'GET', 'POST', and 'HEAD' are supported."},
        // Still connected: this request goes over the same connection.
        {[&] { return request.SendRequest(kHttpGet, "/", "", ""); }, nullptr},
        {[&] { return request.FinaliseRequest(); },
         "Unable to finalize the request.  Headers have not been finalized."},
        {[&] { return request.ReceiveStatus(v, c, r); },
         "Unable to receive the response.  Response already received or request has not been finalized."},
        {[&] { return request.ReceiveHeaders(lines); },
         "Unable to receive headers.  Headers already received or response has not been received."},
        {[&] { return request.FinaliseHeaders(); }, nullptr},
        {[&] { return request.SendHeader("X-Late", "1"); },
         "Unable to send the header.  Headers have already been finalized."},
        {[&] { return request.FinaliseHeaders(); },
         "Unable to finalize the headers.  Headers have already been finalized."},
        {[&] { return request.FinaliseRequest(); }, nullptr},
        {[&] { return request.ReceiveStatus(v, c, r); }, nullptr},
        {[&] { return request.ReceiveStatus(v, c, r); },
         "Unable to receive the response.  Response already received or request has not been finalized."},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const char* error = steps[i].second;
        EXPECT_EQ(steps[i].first(), error == nullptr) << "step " << i;
        const ByteString expected = error ? "Error:  " + ByteString(error) + "\n" : ByteString();
        EXPECT_EQ(request.TakeErrorText(), expected) << "step " << i;
    }
    request.Reset();
    EXPECT_EQ(server.received(), "GET / HTTP/1.1\r\n\r\n");
}

TEST(HttpRequest, PeerClosingEarlyFailsWithoutEndingTheProgram) {
    ScriptServer server({}, ServerEnd::CloseAtOnce);
    HttpRequest request;
    SocketHandle socket;
    ASSERT_TRUE(request.Attach(socket) && request.SetServer("127.0.0.1", server.port(), "", "", 0) &&
                request.SendRequest(kHttpGet, "/", "", ""));
    server.join();  // the server has accepted the connection and closed it again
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
