/*
 * Passes database traffic between loopback clients and the real server on one background thread,
 * and loses a COMMIT when armed. Client bytes are gathered into whole packets so that a COMMIT can
 * be recognised, while server bytes go on as they arrive. The test's thread only sets atomic
 * flags, which loop() picks up in its next round; the connection sockets belong to loop() alone.
 * outcomeOf() then turns what the client saw into a text to compare.
 */
#include "commit_proxy.h"

#include "database/write_key.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zt {

namespace {

// Returns a connected descriptor that the caller must close, or -1 on failure. Only IPv4 is asked
// for, and only the first address found is tried.
int connectTo(const QString &host, int port)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray h = (host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host).toUtf8();
    if (getaddrinfo(h.constData(), QByteArray::number(port).constData(), &hints, &found) != 0 || !found)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd);
        freeaddrinfo(found);
        return -1;
    }
    freeaddrinfo(found);
    const int one = 1;
    // Without this, small packets could be held back until earlier ones are acknowledged, which
    // would slow each exchange.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        // send() may take only part of the data, so the loop moves on by what was accepted.
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
        // whole test process.
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

struct Pair {
    int client = -1;
    int server = -1;
    QByteArray fromClient; // bytes not yet forwarded: an unfinished packet
    bool swallowing = false; // the COMMIT went on; its answer is dropped
    bool dead = false;
};

} // namespace

CommitProxy::CommitProxy(const MysqlConnectionSettings &upstream)
    : m_upstream(upstream)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname() reads back below for
    // settings() to hand out.
    addr.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listener, 64) != 0)
        throw std::runtime_error("commit proxy: cannot listen");
    socklen_t len = sizeof addr;
    getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, because loop() uses the listener as soon as it runs.
    m_thread = std::thread([this] { loop(); });
}

CommitProxy::~CommitProxy()
{
    // The flag must be set before the join, or the loop would never end. The listener is closed
    // only after the join, so the thread never polls a closed descriptor.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

MysqlConnectionSettings CommitProxy::settings() const
{
    MysqlConnectionSettings s = m_upstream;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    return s;
}

void CommitProxy::armCommitCut(Cut cut)
{
    m_armed = cut == Cut::Answer ? 1 : 2;
}

void CommitProxy::loop()
{
    std::vector<Pair> pairs;
    auto closePair = [](Pair &p) {
        if (p.client >= 0)
            ::close(p.client);
        if (p.server >= 0)
            ::close(p.server);
        p.client = p.server = -1;
        p.dead = true;
    };
    // Forwards the client's whole packets; the armed COMMIT is cut.
    auto forwardClient = [this, &closePair](Pair &p) {
        // A packet starts with a 4-byte header whose first three bytes hold the payload length,
        // lowest byte first. A payload of 0x03 plus "COMMIT" has length 7, so 11 bytes must be
        // present before it is handled; a shorter rest waits for the next read.
        while (p.fromClient.size() >= 4) {
            const auto *b = reinterpret_cast<const unsigned char *>(p.fromClient.constData());
            const qsizetype length = qsizetype(b[0]) | (qsizetype(b[1]) << 8) | (qsizetype(b[2]) << 16);
            if (p.fromClient.size() < 4 + length)
                return;
            const QByteArray payload = p.fromClient.mid(4, length);
            // The text must be COMMIT alone, apart from case and surrounding blanks: "commit "
            // matches, "COMMIT;" does not.
            const bool commit = payload.size() > 1 && payload.at(0) == 0x03
                && payload.mid(1).trimmed().compare("COMMIT", Qt::CaseInsensitive) == 0;
            if (commit && m_armed != 0) {
                // Reading and clearing in one step makes each arming good for one COMMIT,
                // whichever connection sends it.
                const int cut = m_armed.exchange(0);
                ++m_cut;
                if (cut == 2) {
                    closePair(p);
                    return;
                }
                // The packet is still sent on below; the next bytes from the server then close the
                // pair instead of reaching the client.
                p.swallowing = true;
            }
            if (!sendAll(p.server, p.fromClient.constData(), 4 + length)) {
                closePair(p);
                return;
            }
            p.fromClient.remove(0, 4 + length);
        }
    };
    char buffer[65536];
    while (!m_stop) {
        // Handled before the silent check, so cutAll() also works while the link is silent.
        if (m_cutAll.exchange(false)) {
            for (Pair &p : pairs)
                closePair(p);
            pairs.clear();
        }
        // Nothing is read or accepted here, so waiting data stays in the system's buffers and
        // moves on once the flag is cleared.
        if (m_silent) {
            ::poll(nullptr, 0, 20);
            continue;
        }
        // Slot 0 is the listener and pair i has its client at 1 + 2i and its server at 2 + 2i.
        std::vector<pollfd> fds;
        fds.push_back({ m_listener, POLLIN, 0 });
        for (const Pair &p : pairs) {
            fds.push_back({ p.client, POLLIN, 0 });
            fds.push_back({ p.server, POLLIN, 0 });
        }
        if (::poll(fds.data(), nfds_t(fds.size()), 20) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                const int server = m_refusing ? -1 : connectTo(m_upstream.host, m_upstream.port);
                if (server < 0) {
                    ::close(client);
                } else {
                    const int one = 1;
                    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    pairs.push_back({ client, server, {}, false, false });
                }
            }
        }
        // Only the pairs polled this round; one accepted just now waits.
        const size_t polled = (fds.size() - 1) / 2;
        for (size_t i = 0; i < polled; ++i) {
            Pair &p = pairs[i];
            const pollfd &c = fds[1 + 2 * i];
            const pollfd &s = fds[2 + 2 * i];
            if (!p.dead && (s.revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.server, buffer, sizeof buffer, 0);
                if (n <= 0 || p.swallowing)
                    closePair(p); // the COMMIT's answer goes nowhere
                else if (!sendAll(p.client, buffer, n))
                    closePair(p);
            }
            if (!p.dead && (c.revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    closePair(p);
                } else {
                    p.fromClient.append(buffer, n);
                    forwardClient(p);
                }
            }
        }
        // Dead pairs are removed only after the pass, since removing one earlier would shift the
        // others away from their poll slots.
        std::erase_if(pairs, [](const Pair &p) { return p.dead; });
    }
    for (Pair &p : pairs)
        closePair(p);
}

QString outcomeOf(const std::function<void()> &write, bool *already)
{
    try {
        write();
    } catch (const AlreadyStored &e) {
        // The flag is never reset to false here, so the caller has to initialise it. Exceptions
        // other than these two kinds pass through.
        if (already)
            *already = true;
        return e.message();
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

} // namespace zt
