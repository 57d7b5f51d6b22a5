#include "tests/desktop/lagging_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace quillane::testing {

namespace {

using namespace std::chrono_literals;

std::string socketPathOf(const std::string& number) {
  return "/tmp/.X11-unix/X" + number;
}

sockaddr_un addressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

bool writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL);
    if (written <= 0) {
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

LaggingDisplay::LaggingDisplay(const std::string& display, std::chrono::milliseconds delay)
    : delay_(delay), target_(socketPathOf(display.substr(display.find(':') + 1))) {
  for (int number = 5000; number < 6000 && lockPath_.empty(); ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (fd < 0) {
      continue;
    }
    close(fd);
    if (access(socketPathOf(std::to_string(number)).c_str(), F_OK) == 0) {
      unlink(lock.c_str());
      continue;
    }
    lockPath_ = lock;
    name_ = ":" + std::to_string(number);
    socketPath_ = socketPathOf(std::to_string(number));
  }
  if (lockPath_.empty()) {
    throw std::runtime_error("no free display number");
  }
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = addressOf(socketPath_);
  if (listener_ < 0 ||
      bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0) {
    if (listener_ >= 0) {
      close(listener_);
    }
    unlink(lockPath_.c_str());
    throw std::runtime_error("cannot listen on " + socketPath_);
  }
  acceptor_ = std::thread([this] { acceptConnections(); });
}

LaggingDisplay::~LaggingDisplay() {
  stopping_ = true;
  acceptor_.join();
  {
    const std::lock_guard lock(mutex_);
    for (const int fd : connections_) {
      shutdown(fd, SHUT_RDWR);
    }
  }
  for (std::thread& thread : threads_) {
    thread.join();
  }
  for (const int fd : connections_) {
    close(fd);
  }
  close(listener_);
  unlink(socketPath_.c_str());
  unlink(lockPath_.c_str());
}

void LaggingDisplay::acceptConnections() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 50) <= 0) {
      continue;
    }
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      continue;
    }
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(target_);
    if (server < 0 ||
        connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(client);
      if (server >= 0) {
        close(server);
      }
      continue;
    }
    const std::lock_guard lock(mutex_);
    connections_.push_back(client);
    connections_.push_back(server);
    threads_.emplace_back([this, client, server] { pump(client, server); });
    threads_.emplace_back([this, client, server] { pump(server, client); });
  }
}

// Reads from `from` and writes each chunk to `to` once it is `delay_` old, in order, until either
// end closes.
void LaggingDisplay::pump(int from, int to) {
  struct Chunk {
    std::chrono::steady_clock::time_point due;
    std::string bytes;  // empty: the end
  };
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<Chunk> queue;
  std::thread writer([&] {
    while (true) {
      std::unique_lock lock(mutex);
      arrived.wait(lock, [&] { return !queue.empty(); });
      Chunk chunk = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      std::this_thread::sleep_until(chunk.due);
      if (chunk.bytes.empty() || !writeAll(to, chunk.bytes.data(), chunk.bytes.size())) {
        shutdown(to, SHUT_WR);
        return;
      }
    }
  });
  char buffer[65536];
  while (true) {
    const ssize_t n = recv(from, buffer, sizeof buffer, 0);
    const std::lock_guard lock(mutex);
    queue.push_back({std::chrono::steady_clock::now() + delay_,
                     n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string()});
    arrived.notify_one();
    if (n <= 0) {
      break;
    }
  }
  writer.join();
}

}  // namespace quillane::testing
