'''ModemManager for tests, as python-dbusmock template.

The manager object is an ObjectManager with one modem on the port given as
parameter "port" (a device path such as /dev/pts/3, listed in the modem's
Ports by its kernel name "pts/3"). Like the real service, the mock holds that
port open in exclusive mode while the device is not inhibited.
InhibitDevice(uid, true) closes the port until InhibitDevice(uid, false) or
until the caller's name leaves the bus. With parameter "refuse" (a text)
every inhibition is refused with that text, as an unauthorised caller is.

The mock interface adds Inhibited() -> as: the uids inhibited now.
'''
import fcntl
import os
import termios

import dbus
import dbus.service

BUS_NAME = 'org.freedesktop.ModemManager1'
MAIN_OBJ = '/org/freedesktop/ModemManager1'
MAIN_IFACE = 'org.freedesktop.ModemManager1'
MODEM_IFACE = 'org.freedesktop.ModemManager1.Modem'
MOCK_IFACE = 'org.freedesktop.DBus.Mock'
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

DEVICE_UID = '/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2'
PORT_TYPE_AT = 3


def hold_port(mock):
    if mock.port and mock.port_fd is None:
        mock.port_fd = os.open(mock.port, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        fcntl.ioctl(mock.port_fd, termios.TIOCEXCL)


def let_go_of_port(mock):
    if mock.port_fd is not None:
        fcntl.ioctl(mock.port_fd, termios.TIOCNXCL)
        os.close(mock.port_fd)
        mock.port_fd = None


def load(mock, parameters):
    mock.port = parameters.get('port', '')
    mock.refuse = parameters.get('refuse', '')
    mock.port_fd = None
    mock.inhibitors = {}  # uid -> name watch of the caller
    mock.AddProperties(MAIN_IFACE, {'Version': dbus.String('1.20.4')})
    name = mock.port[len('/dev/'):] if mock.port.startswith('/dev/') else mock.port
    mock.AddObject(MAIN_OBJ + '/Modem/0', MODEM_IFACE, {
        'Device': dbus.String(DEVICE_UID),
        'Drivers': dbus.Array(['cdc_acm'], signature='s'),
        'Manufacturer': dbus.String('Kavlor'),
        'Model': dbus.String('Test modem'),
        'PrimaryPort': dbus.String(name),
        'Ports': dbus.Array([dbus.Struct((name, dbus.UInt32(PORT_TYPE_AT)), signature='su')],
                            signature='(su)'),
    }, [])
    hold_port(mock)


def end_inhibition(mock, uid):
    watch = mock.inhibitors.pop(uid, None)
    if watch is not None:
        watch.cancel()
    if not mock.inhibitors:
        hold_port(mock)


@dbus.service.method(MAIN_IFACE, in_signature='sb', out_signature='', sender_keyword='sender')
def InhibitDevice(self, uid, inhibit, sender=None):
    if self.refuse:
        raise dbus.exceptions.DBusException(
            self.refuse, name='org.freedesktop.ModemManager1.Error.Core.Unauthorized')
    if uid != DEVICE_UID:
        raise dbus.exceptions.DBusException(
            'No device found with uid ' + uid,
            name='org.freedesktop.ModemManager1.Error.Core.NotFound')
    if not inhibit:
        end_inhibition(self, uid)
        return
    if uid in self.inhibitors:
        raise dbus.exceptions.DBusException(
            'Device already inhibited', name='org.freedesktop.ModemManager1.Error.Core.InProgress')

    def owner_changed(owner):
        if owner == '':
            end_inhibition(self, uid)

    let_go_of_port(self)
    self.inhibitors[uid] = self.connection.watch_name_owner(sender, owner_changed)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def Inhibited(self):
    return dbus.Array(sorted(self.inhibitors), signature='s')
