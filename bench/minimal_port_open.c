/* The least a program can do before its first frame: open the port, set it to 9600 8N2 raw,
 * write the PORT query, and end. cli_bench times orvanectl's start against it. */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int fd = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 1;
    struct termios tio;
    if (tcgetattr(fd, &tio) != 0) return 1;
    cfmakeraw(&tio);
    tio.c_cflag |= CSTOPB | CLOCAL | CREAD;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return 1;
    static const char frame[] = "\x01PORT?\x03\x04";
    if (write(fd, frame, sizeof frame - 1) != (ssize_t)(sizeof frame - 1)) return 1;
    tcdrain(fd);
    close(fd);
    return 0;
}
