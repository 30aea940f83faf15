// The program's DDE server: a local socket that other programs can find by
// name, that accepts connections and answers nothing.
//
// The socket is a Unix-domain stream socket at <directory>/<name> (the
// Windows directory by default), readable and writable by its owner only.
// Nothing here blocks and no thread is started: the GUI loop calls poll()
// when fd() is readable (or now and then), and poll() accepts every waiting
// connection and closes it at once. The destructor closes the socket and
// removes its file.
//
// Only one running copy of the program holds a name: a second copy finds the
// socket answering and stays without one (isOpen() false, error 32). A socket
// file left by a copy that ended without its destructor is taken over.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class DdeServer {
public:
    // Opens the server "name" in directory (empty: the Windows directory).
    // Failures leave it closed and set the error state.
    explicit DdeServer(std::string_view name, std::string_view directory = {});
    ~DdeServer();
    DdeServer(const DdeServer&) = delete;
    DdeServer& operator=(const DdeServer&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }   // -1 when closed
    const std::string& socketPath() const { return path_; }

    // Accepts and closes every waiting connection; returns how many.
    int poll();

private:
    int fd_ = -1;
    std::string path_;   // native
};

}  // namespace platform
