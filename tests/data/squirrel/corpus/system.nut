//@ case: time and clock
print(typeof time() + " " + typeof clock())
print((time() > 1700000000) + " " + (clock() >= 0))
//@ output:
//| integer float
//| true true

//@ case: date splits a time into calendar fields
local d = date(0, 'u')
print(d.year + "-" + d.month + "-" + d.day + " " + d.hour + ":" + d.min + ":" + d.sec + " " + d.wday + " " + d.yday)
d = date(86400 * 365 + 3600 * 5 + 61, 'u')
print(d.year + "-" + d.month + "-" + d.day + " " + d.hour + ":" + d.min + ":" + d.sec + " " + d.wday + " " + d.yday)
d = date(951782400, 'u')
print(d.year + "-" + d.month + "-" + d.day + " " + d.wday + " " + d.yday)
d = date(-1, 'u')
print(d.year + "-" + d.month + "-" + d.day + " " + d.hour + ":" + d.min + ":" + d.sec + " " + d.wday + " " + d.yday)
//@ output:
//| 1970-0-1 0:0:0 4 0
//| 1971-0-1 5:1:1 5 0
//| 2000-1-29 2 59
//| 1969-11-31 23:59:59 3 364

//@ case: date without arguments is now in local time
local now = date(), utc = date(time(), 'u')
print(now.len() + " " + ("yday" in now) + " " + (utc.year >= 2024) + " " + (date(time()).year >= 2024))
//@ output:
//| 8 true true true

//@ case: the format must be 'l' or 'u', and the time representable
try date(0, 'x') catch (e) print(e)
try date(0, "u") catch (e) print(e)
try date(9223372036854775807, 'u') catch (e) print(e)
//@ output:
//| the date format must be 'l' or 'u'
//| parameter 3 has an invalid type 'string'; expected 'integer'
//| the time is out of range

//@ case: nothing reaches the file system, the environment or the command interpreter
local root = getroottable()
print(("getenv" in root) + " " + ("system" in root) + " " + ("remove" in root) + " " + ("rename" in root))
//@ output:
//| false false false false
