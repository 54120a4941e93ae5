#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The seeds are small, well-formed inputs laid out as each target reads its
bytes (see the comment at the top of fuzz/<target>.cpp), so the fuzzers
start from the shapes real data has. Run it again after changing a layout;
the files it writes are kept in the tree.
"""
import io
import pathlib
import struct
import zipfile

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"


def gbk(text):
    return text.encode("gbk")


def texts(*parts):
    """Texts ended by zero bytes, as FuzzInput.Text reads them."""
    return b"".join((p if isinstance(p, bytes) else gbk(p)) + b"\0" for p in parts)


def zip_bytes(items, comment=b""):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data, method in items:
            info = zipfile.ZipInfo(name if isinstance(name, str) else name.decode("latin-1"))
            info.compress_type = method
            archive.writestr(info, data)
        archive.comment = comment
    return buffer.getvalue()


def gbk_named_zip():
    """A zip whose entry name is GBK bytes without the UTF-8 flag, as Chinese
    tools write it. "朶" is 0x96 0x5C: its second byte is a backslash."""
    name = gbk("朶") + b".txt"
    placeholder = b"X" * (len(name) - 4) + b".txt"
    return zip_bytes([(placeholder.decode(), b"gbk", zipfile.ZIP_STORED)]).replace(placeholder, name)


def seeds():
    stored, deflated = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED
    yield "zip", "two_entries.zip", zip_bytes([("a.txt", b"new a", deflated), ("sub/b.txt", b"new b", stored)])
    yield "zip", "folder.zip", zip_bytes([("sub/", b"", stored), ("sub/deep/c.bin", bytes(range(64)) * 4, deflated)])
    yield "zip", "utf8_name.zip", zip_bytes([("名字.txt", b"utf-8 name", deflated)])
    yield "zip", "unsafe.zip", zip_bytes([("first.txt", b"x", stored), ("../evil.txt", b"evil", stored)])
    yield "zip", "comment.zip", zip_bytes([("a.txt", b"a" * 100, deflated)], comment=b"PK\x05\x06 in a comment")
    yield "zip", "gbk_name.zip", gbk_named_zip()
    yield "zip", "empty.zip", zip_bytes([])

    line = ('"C:\\Program Files\\Korrin\\update.exe" Korrin自动更新程序<#>点击进入<#>http://example.invalid/'
            '<#>C:\\Program<?>Files\\Korrin\\Korrin.exe<#>http://127.0.0.1/new<?>version.zip<#>更新完成<#>真')
    yield "update_command_line", "accepted", gbk(line)
    yield "update_command_line", "fields", texts("标题", "链接", "http://a/", "C:\\K\\Korrin.exe",
                                                  "http://h/p.exe", "不提示", "假")
    yield "update_command_line", "unquoted", gbk("update.exe a<#>b<#>c<#>d<#>ftp://x.zip<#>e<#>f")
    yield "update_command_line", "quoted_args", gbk('"update.exe" "a<#>b" c<#>"d<#>http://x/get.php?f=new.EXE"')

    yield "url", "address", b"\x01" + texts("http://WWW.Example.com:8080/a/b?c=d", "Accept: */*\r\n",
                                             "<title>标题</title>", "<TITLE>", "</title>")
    yield "url", "https", b"\x00" + texts("https://example.com:8443", "", "a[x]b", "[", "]")
    yield "url", "bare", b"\x00" + texts("127.0.0.1:81/index.html", "Referer: x\r\nAccept-Language: en\r\n",
                                         "中文<b>粗</b>", "<b>", "</b>")

    yield "cookies", "response", (b"HTTP/1.1 200 OK\r\nSet-Cookie: id=42; path=/\r\n"
                                  b"set-cookie: name=" + gbk("值") + b"; HttpOnly\r\nContent-Length: 0\r\n\r\n")
    yield "cookies", "odd", b"SET-COOKIE: =x\r\nSet-Cookie: novalue\r\nSet-Cookie: a=b=c"

    ini = gbk("[窗口探测]\r\n类型=易语言\r\n\r\n[Skin]\r\nfile = \"skin\\a.ini\" \r\n")
    yield "ini", "start_ini", texts(ini, "窗口探测", "类型", "visual basic")
    yield "ini", "new_section", texts(b"[a]\nk=1", "Skin", "File", " spaced ")
    yield "ini", "empty", texts(b"", "s", "k", "v")

    yield "numbers", "plain", b"123"
    yield "numbers", "real", b"  -1.5e3xyz"
    yield "numbers", "full_width", gbk("－１２．５")
    yield "numbers", "huge", b"1e999"
    yield "numbers", "half", gbk("+.5") + b"\xa3"

    yield "gbk", "mixed", b"\x01\x08\x02," + texts(gbk("中文ABC,朶\\x,") + b"\x81", "abc")
    yield "gbk", "exact", b"\x00\x03\x00;" + texts("a;B;;c;", "B;")
    yield "gbk", "lead_at_end", b"\x01\x01\x05\x5c" + texts(b"\x96\x5c\x96", b"\x5c")

    def bih(size, width, height, bits, compression=0, used=0):
        return struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, 0, 0, 0, used, 0) + \
            bytes(size - 40)

    yield "dib", "rgb24", bih(40, 2, 2, 24) + bytes(16)
    yield "dib", "bitfields32", bih(40, 1, -1, 32, 3) + struct.pack("<III", 0xFF0000, 0xFF00, 0xFF) + bytes(4)
    yield "dib", "palette8", bih(40, 1, 1, 8, 0, 2) + bytes(8) + bytes(4)
    yield "dib", "core1", struct.pack("<IHHHH", 12, 8, 1, 1, 1) + bytes(6) + bytes(4)
    yield "dib", "v5", bih(124, 1, 1, 32, 3) + bytes(4)

    def group(entries):
        out = struct.pack("<HHH", 0, 1, len(entries))
        for width, image_id in entries:
            out += struct.pack("<BBBBHHIH", width, width, 0, 0, 1, 32, 40, image_id)
        return struct.pack("<H", len(out)) + out

    def image(image_id, data):
        return struct.pack("<HH", image_id, len(data)) + data

    yield "icon", "two_images", group([(16, 1), (32, 2)]) + image(1, b"\x28" + bytes(39)) + image(2, b"\x89PNG\r\n")
    yield "icon", "one_missing", group([(16, 1), (48, 7)]) + image(7, b"img")
    yield "icon", "short_group", struct.pack("<H", 8) + struct.pack("<HHH", 0, 1, 3) + b"\0\0"

    def event(code, data=b""):
        return bytes([code, len(data)]) + data if code % 6 in (0, 1) else bytes([code])

    post = b"POST /login HTTP/1.1\r\nHost: a\r\n\r\nuser=" + gbk("用户")
    yield "capture_records", "post_rule", bytes([0b0111]) + texts("30") + event(2) + event(0, b"GET / HTTP/1.1") + \
        event(0, post) + b"".join(event(0, b"data %d" % i) for i in range(6)) + event(1, b"HTTP/1.1 200 OK")
    yield "capture_records", "count_rule", bytes([0b1011]) + texts(" 2.5") + event(2) + \
        b"".join(event(0, b"GET /%d" % i) for i in range(4)) + event(1, b"HTTP/1.1 404") + event(0, b"!")
    yield "capture_records", "options", bytes([0b0001]) + texts("abc") + event(2) + event(4) + bytes([0b0011]) + \
        event(5) + texts("-1") + event(0, b"HTTP/1.0 x\0tail") + event(0x80) + event(3) + event(0, b"late")

    addresses = struct.pack("<QQ", 0x77001000, 0x10000)
    yield "x86", "hot_patch32", addresses + bytes.fromhex("8bff558bec83ec10")
    yield "x86", "prologue64", addresses + bytes.fromhex("48895c2408574883ec20488b05f00f0000")
    yield "x86", "branches", addresses + bytes.fromhex("85c97405e8000100000f8412345678c3")
    yield "x86", "jump_first", struct.pack("<QQ", 0x7FFE0000, 0x7FFF0000) + bytes.fromhex("eb0e9090909090909090909090")


    def batch(calls, name=b"sievo.exe", dropped=0):
        out = struct.pack("<IIIIIQQ", 0x5041434B, 3, 4242, len(calls), len(name), 0x5EC0DE, dropped) + name
        for kind, data, *channel in calls:
            out += struct.pack("<IIQIII", kind, 7, 0x1234, 0, channel[0] if channel else 0, len(data)) + data
        return out

    yield "capture_batch", "two_calls", batch([(1, b"GET / HTTP/1.1\r\nHost: a\r\n\r\n"), (2, b"HTTP/1.1 200 OK")])
    yield "capture_batch", "empty", batch([], gbk("浏览器.exe"), dropped=3)
    yield "capture_batch", "empty_call", batch([(2, b""), (1, b"x")])
    yield "capture_batch", "tls", batch([(1, b"GET / HTTP/1.1\r\n\r\n", 1), (2, b"HTTP/1.1 200 OK", 1)])

    def log_batch(entries, lost=0):
        out = struct.pack("<IIIIQQ", 0x4D4C4F47, 2, 4242, len(entries), 0x5EC0DE, lost)
        for message, delivery, text in entries:
            out += struct.pack("<QQIIQQQIII", 317, 0x10246, message, delivery, 0x41, 0x1E0001, 0, 0, 0, len(text)) + text
        return out

    yield "message_log_batch", "three", log_batch([(0x000C, 0, gbk("中文")), (0x000C, 1, b"abc"), (0x0111, 2, b"")])
    yield "message_log_batch", "empty", log_batch([], lost=9)

    yield "post_test", "post", b"\x00" + b"POST /login.php HTTP/1.1\r\nHost: " + gbk("例子　.com") + \
        b"\r\nContent-Length: 9\r\n\r\nuser=abc"
    yield "post_test", "get", b"\x01" + b"GET /a b?c=1 HTTP/1.1\r\nHost:  127.0.0.1:81\r\n\r\n"
    yield "post_test", "given_prefix", b"\x80" + texts("PUT ") + b"PUT /x HTTP/1.0\r\nhost: y\r\n\r\nbody"

    article = ("文章开始最新版本[1.09]最新版本公告[新的 公告]公告官方[http://127.0.0.1/home]官方"
               "下载地址[http://127.0.0.1/new.zip]下载地址广告LOGO[http://a/1.gif|http://a/2.gif|]广告LOGO"
               "广告LOGO地址[https://a/1|\"http://a/2\"]广告LOGO地址期待LOGO[http://a/q.gif]期待LOGO"
               "期待地址[http://a/q]期待地址文章结束")
    yield "feed", "whole", b"\x01\x05" + texts("http://a/1.gif", "http://a/q.gif") + gbk(article)
    yield "feed", "same_version", b"\x00\x00" + texts("", "") + gbk("文章开始最新版本[1.08]最新版本文章结束")
    yield "feed", "unclosed", b"\x00\xff" + texts("x|y", "") + gbk("文章开始广告LOGO[a|b|c广告LOGO地址[1|2]")

    def der_integer(value):
        return b"\x02" + bytes([len(value)]) + value

    def der_signature(r, s):
        body = der_integer(r) + der_integer(s)
        return b"\x30" + bytes([len(body)]) + body

    yield "signature", "padded", der_signature(b"\x00" + b"\x80" * 32, b"\x01" * 32)
    yield "signature", "short", der_signature(b"\x05", b"\x7f" * 31)
    yield "signature", "trailing", der_signature(b"\x01", b"\x02") + b"\x00"

    def plan(status, pos, total, connections, min_piece, mode, header, extensions, name):
        return struct.pack("<HIQBIB", status, pos, (total + 1) << 8, connections, min_piece + 2, mode) + \
            texts(header, extensions, name)

    yield "download_plan", "partial", plan(206, 100, 1000, 5, 1024, 3, "bytes 100-199/1000", ".exe|.ZIP", "new.zip")
    yield "download_plan", "unknown_total", plan(206, 0, 0, 1, 1, 1, "Bytes=0-0/*", "", "a")
    yield "download_plan", "whole", plan(200, 50, 200000000, 5, 65536, 2, "", ".exe", "a.txt")

    fixture = pathlib.Path(__file__).resolve().parent.parent / "tests" / "fixtures" / "devtools.har"
    yield "har", "devtools", fixture.read_bytes()
    yield "har", "small", (
        b'{"log":{"version":"1.2","creator":{"name":"x","version":"1"},"entries":[{"startedDateTime":'
        b'"2026-01-01T00:00:00.000Z","time":3,"request":{"method":"POST","url":"https://h/p?a=1",'
        b'"httpVersion":"HTTP/1.1","cookies":[],"headers":[{"name":"Content-Type","value":'
        b'"text/plain; charset=gbk"}],"queryString":[],"postData":{"mimeType":"text/plain; charset=gbk",'
        b'"text":"\xe4\xb8\xad"},"headersSize":-1,"bodySize":2},"response":{"status":200,"statusText":"OK",'
        b'"httpVersion":"HTTP/1.1","cookies":[],"headers":[],"content":{"size":4,"mimeType":"","text":"AAEC/w==",'
        b'"encoding":"base64","_cut":true},"redirectURL":"","headersSize":-1,"bodySize":4},"cache":{},'
        b'"timings":{"send":0,"wait":3,"receive":0}}]}}')
    yield "har", "raw", (
        b'{"log":{"entries":[{"startedDateTime":"2026-01-01T00:00:00+08:00","request":{"_raw":true,"method":"",'
        b'"url":"about:blank","postData":{"mimeType":"","text":"AA==","_encoding":"base64"}},'
        b'"response":{"_notCaptured":true}}]}}')

    # text_decoding: the index of an encoding in the target's list, then a
    # file's bytes.
    yield "text_decoding", "gb18030", b"\x01" + "简体中文 €".encode("gb18030") + b"\x81\x30\x81\x30\x95\x32\x82\x36"
    yield "text_decoding", "hz", b"\x02" + b"~{VPND~} and ~~ ~\n"
    yield "text_decoding", "euc_tw", b"\x04" + "繁體中文".encode("big5") + b"\x8e\xa2\xa1\xa1"
    yield "text_decoding", "iso2022jp", b"\x08" + "日本語のテキスト".encode("iso-2022-jp")
    yield "text_decoding", "iso2022kr", b"\x0a" + "한국어".encode("iso-2022-kr")
    yield "text_decoding", "utf16", "\ufeffUTF-16 文字".encode("utf-16-le")
    yield "text_decoding", "utf8_broken", b"\x00" + "中文".encode("utf-8")[:-1] + b"\xed\xa0\x80 ok"

    # mojibake: UTF-16 units, little-endian.
    def units(text):
        return text.encode("utf-16-le")
    yield "mojibake", "utf8_as_gbk", units("中文测试".encode("utf-8").decode("gbk", "replace"))
    yield "mojibake", "gbk_as_1252", units("你好，世界".encode("gbk").decode("latin-1"))
    yield "mojibake", "lost", units("鍙戦€佹垚鍔?锟斤拷\ufffd")
    yield "mojibake", "plain", units("没有乱码的文字 plain text")

    # A curl command as browsers, documents and "复制为 curl" write it.
    yield "curl_command", "chrome_bash", (
        "curl 'https://api.example.com/v1/items?q=%E4%B8%AD' \\\n"
        "  -H 'accept: application/json' \\\n"
        "  -H 'content-type: application/json' \\\n"
        "  -b 'sid=abc; lang=zh' \\\n"
        "  --data-raw $'{\"name\":\"\\u4e2d\\u6587\",\"n\":\'1\'}' \\\n"
        "  --compressed").encode("utf-8")
    yield "curl_command", "chrome_cmd", (
        'curl ^"https://api.example.com/v1/items^" ^\r\n'
        '  -H ^"accept: */*^" ^\r\n'
        '  --data-raw ^"^{^\\^"name^\\^":^\\^"a b^\\^"^}^" ^\r\n'
        '  --compressed').encode("utf-8")
    yield "curl_command", "ours_bash", (
        "printf -- 'name=\\326\\320&x=1' | curl 'http://127.0.0.1:8080/form' \\\n"
        "  -H 'X-Note: say \"hi\"' \\\n  -H 'Content-Type:' \\\n  --data-binary @-\n").encode("utf-8")
    yield "curl_command", "ours_cmd", (
        '>"%TEMP%\\korrin-body.hex" echo 6e616d653dd6d0\n'
        'certutil -f -decodehex "%TEMP%\\korrin-body.hex" "%TEMP%\\korrin-body.bin" >nul\n'
        'curl ^"http://127.0.0.1/form^" ^\n  -X ^"PUT^" ^\n  --data-binary "@%TEMP%\\korrin-body.bin"\n').encode("utf-8")
    yield "curl_command", "options", (
        "curl -sSL -G --data-urlencode 'q=a b' -d x=1 -u user:pass -A agent -e 'http://r/;auto' "
        "-F f=@a.png -o out -X PATCH --json @- http://h/p <<EOF\n{\"a\":1}\nEOF\n").encode("utf-8")

    # A response body: the first byte chooses the codings (fuzz/body_decoder.cpp).
    import zlib
    page = "<html><meta charset=gbk><p>中文</p></html>".encode("gbk")
    gzipper = zlib.compressobj(9, zlib.DEFLATED, 31)
    gzipped = gzipper.compress(page) + gzipper.flush()
    chunked = b"".join(b"%x\r\n" % len(p) + p + b"\r\n" for p in (gzipped[:10], gzipped[10:])) + b"0\r\n\r\n"
    yield "body_decoder", "chunked_gzip", bytes([3]) + chunked
    yield "body_decoder", "gzip", bytes([2]) + gzipped
    yield "body_decoder", "deflate", bytes([4]) + zlib.compress(page)
    yield "body_decoder", "chunked", bytes([1]) + b"4;ext=1\r\nabcd\n0\r\nTrailer: x\r\n\r\n"

    yield "charset_sniff", "meta", b'<!doctype html><html><head><!-- <meta charset=big5> --><meta charset="GBK">'
    yield "charset_sniff", "http_equiv", (
        b"<html><head><title>x</title><META HTTP-EQUIV=Content-Type CONTENT='text/html; charset=gb2312'>")
    yield "charset_sniff", "xml", b'<?xml version="1.0" encoding="UTF-8"?><a/>'


def main():
    for target, name, data in seeds():
        folder = CORPUS / target
        folder.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
