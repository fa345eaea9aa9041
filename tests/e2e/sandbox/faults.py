"""Faults the stand-in can put on: the service out of reach, and certificates that must not be
trusted. Driven by the tests through the control listener (POST /service)."""

import datetime
import ssl
import threading

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

TLS_FAULTS = ("expired", "wrong-host", "untrusted")


def _certificate(subject_name, san, issuer_cert, issuer_key, not_before, not_after):
    key = ec.generate_private_key(ec.SECP256R1())
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, subject_name)])
    builder = (
        x509.CertificateBuilder()
        .subject_name(subject)
        .issuer_name(issuer_cert.subject if issuer_cert is not None else subject)
        .public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(not_before)
        .not_valid_after(not_after)
        .add_extension(x509.SubjectAlternativeName([x509.DNSName(san)]), critical=False)
        .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
        .add_extension(x509.ExtendedKeyUsage([x509.oid.ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
    )
    cert = builder.sign(issuer_key if issuer_key is not None else key, hashes.SHA256())
    return cert, key


def _write(folder, name, cert, key):
    cert_path, key_path = "%s/%s.pem" % (folder, name), "%s/%s.key" % (folder, name)
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    return cert_path, key_path


def bad_tls_contexts(folder, service_host, ca_cert_path, ca_key_path, make_context):
    """One server context per TLS fault, for the service host."""
    with open(ca_cert_path, "rb") as f:
        ca_cert = x509.load_pem_x509_certificate(f.read())
    with open(ca_key_path, "rb") as f:
        ca_key = serialization.load_pem_private_key(f.read(), password=None)
    now = datetime.datetime.now(datetime.timezone.utc)
    day = datetime.timedelta(days=1)
    made = {
        # Issued by the trusted test CA, but over for a year.
        "expired": _certificate(service_host, service_host, ca_cert, ca_key, now - 400 * day, now - 35 * day),
        # Trusted issuer, valid dates, another name.
        "wrong-host": _certificate("wrong.example", "wrong.example", ca_cert, ca_key, now - day, now + day),
        # Right name and dates, but signed by itself.
        "untrusted": _certificate(service_host, service_host, None, None, now - day, now + day),
    }
    return {fault: make_context(*_write(folder, fault, cert, key)) for fault, (cert, key) in made.items()}


class ServiceFaults:
    """Which fault the service's HTTPS listeners show: None, "down", or one of TLS_FAULTS."""

    def __init__(self, good_context, bad_contexts, start_listeners):
        self._lock = threading.Lock()
        self._bad = bad_contexts
        self._start = start_listeners
        self._listeners = start_listeners()
        self.fault = None

    def choose_certificate(self, ssl_socket):
        """Called at each handshake: presents a faulty certificate while a TLS fault is on."""
        fault = self.fault
        if fault in self._bad:
            ssl_socket.context = self._bad[fault]

    def set(self, fault):
        if fault not in (None, "down") + TLS_FAULTS:
            raise ValueError("unknown fault %r" % (fault,))
        with self._lock:
            if fault == "down" and self._listeners:
                # Closed listeners: a connection is refused at once, as with a service that is off.
                for server in self._listeners:
                    server.shutdown()
                    server.server_close()
                self._listeners = []
            elif fault != "down" and not self._listeners:
                self._listeners = self._start()
            self.fault = fault
