#pragma once
// The socket library that the SMTP client loads at run time (libgensock.so, installed beside the
// program). Seven C functions over POSIX TCP sockets, IPv4 and IPv6, and three more for TLS (over
// OpenSSL) and the name this end gives in its greeting.
//
// Every function returns 0 on success and one of the GENSOCK_ERR_* codes below otherwise.
//
// - A host may be written "name", "name:port", "[v6-address]:port" or a bare IPv6 address; a port
//   in the host text takes the place of the service.
// - A service is a port number or a name looked up for TCP in the system's services list; a name
//   that is not there gives GENSOCK_ERR_SERVICE (4014), and the caller may try again with a number.
// - Reads are buffered: gensock_getchar hands out bytes from a receive buffer that is refilled a
//   block at a time.
// - No read, write or connection attempt waits longer than the time-out, 60 seconds unless the
//   environment variable BREVOLIN_SOCKET_TIMEOUT gives another number of seconds.
// - The functions may be called from any thread, one thread per connection at a time.
#ifdef __cplusplus
extern "C" {
#endif

#define GENSOCK_API __attribute__((visibility("default")))

// An open connection; 0 means none.
typedef struct gensock_connection* gensock_socket;

enum {
    GENSOCK_OK = 0,
    GENSOCK_ERR_ARGUMENT = 4101,   // null pointer, empty host, malformed "host:port"
    GENSOCK_ERR_HOST = 4102,       // the host name cannot be resolved
    GENSOCK_ERR_CONNECT = 4103,    // no address of the host accepted the connection
    GENSOCK_ERR_TIMEOUT = 4104,    // the peer did not answer or take data within the time-out
    GENSOCK_ERR_CLOSED = 4105,     // the peer closed the connection
    GENSOCK_ERR_READ = 4106,       // receiving failed
    GENSOCK_ERR_WRITE = 4107,      // sending failed
    GENSOCK_ERR_MEMORY = 4108,     // out of memory
    GENSOCK_ERR_HOSTNAME = 4109,   // the local host name cannot be had or does not fit
    GENSOCK_ERR_NO_DATA = 4110,    // gensock_getchar without waiting found no byte
    GENSOCK_ERR_TLS = 4111,        // the TLS handshake failed (gensock_tls_error says why)
    GENSOCK_ERR_TLS_VERIFY = 4112, // the server's certificate failed verification
    GENSOCK_ERR_CA_FILE = 4113,    // the extra CA file cannot be read
    GENSOCK_ERR_SERVICE = 4014,    // the service name is unknown; try again with a port number
};

// Connects to host at service and stores the connection in *out (set to 0 on failure). The name
// look-up and each connection attempt are bounded by the time-out (GENSOCK_ERR_TIMEOUT).
GENSOCK_API int gensock_connect(const char* host, const char* service, gensock_socket* out);
// Stores the next received byte in *ch. With nowait 0 the call waits for one (up to the
// time-out); otherwise it returns GENSOCK_ERR_NO_DATA at once when none has arrived.
GENSOCK_API int gensock_getchar(gensock_socket s, int nowait, char* ch);
// Sends length bytes, after anything still in the send buffer.
GENSOCK_API int gensock_put_data(gensock_socket s, const char* data, unsigned long length);
// Adds length bytes to the send buffer; a full buffer is sent on the way.
GENSOCK_API int gensock_put_data_buffered(gensock_socket s, const char* data, unsigned long length);
// Sends what the send buffer holds.
GENSOCK_API int gensock_put_data_flush(gensock_socket s);
// Copies this machine's host name, NUL-terminated, into name (size bytes).
GENSOCK_API int gensock_gethostname(char* name, int size);
// Closes the connection and frees it; unsent buffered data is dropped.
GENSOCK_API int gensock_close(gensock_socket s);

// TLS and the greeting name. A client looks these up by name like the seven above; a library that
// lacks them offers no TLS.
//
// Starts TLS on the connection: at once after gensock_connect for TLS from the first byte, or after
// the server agreed to STARTTLS. The server's certificate is verified against the system's trusted
// certificates and, when ca_file is neither null nor empty, the certificates in that PEM file;
// its name must match host (the host text given to gensock_connect, a ":port" in it is ignored; an
// address is matched against the certificate's IP addresses). TLS 1.2 at least. Anything the peer
// sent before the handshake and not yet read refuses the start (it could be a forged answer
// injected ahead of it). From then on every read and write of the connection goes through TLS.
GENSOCK_API int gensock_starttls(gensock_socket s, const char* host, const char* ca_file);
// Copies, NUL-terminated and cut to size, the text of the last TLS failure on the connection
// ("certificate verify failed: hostname mismatch"); an empty text when there was none.
GENSOCK_API int gensock_tls_error(gensock_socket s, char* text, int size);
// The name this machine gives in EHLO or HELO on the connection: its fully-qualified name, or,
// when it has none, the address literal of the connection's local end ("[192.0.2.1]",
// "[IPv6:2001:db8::1]").
GENSOCK_API int gensock_local_name(gensock_socket s, char* name, int size);

// Types of the functions, for looking them up in the loaded library.
typedef int (*gensock_connect_fn)(const char*, const char*, gensock_socket*);
typedef int (*gensock_getchar_fn)(gensock_socket, int, char*);
typedef int (*gensock_put_data_fn)(gensock_socket, const char*, unsigned long);
typedef int (*gensock_put_data_buffered_fn)(gensock_socket, const char*, unsigned long);
typedef int (*gensock_put_data_flush_fn)(gensock_socket);
typedef int (*gensock_gethostname_fn)(char*, int);
typedef int (*gensock_close_fn)(gensock_socket);
typedef int (*gensock_starttls_fn)(gensock_socket, const char*, const char*);
typedef int (*gensock_tls_error_fn)(gensock_socket, char*, int);
typedef int (*gensock_local_name_fn)(gensock_socket, char*, int);

#ifdef __cplusplus
}
#endif
