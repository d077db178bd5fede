"""`zov fetch` against a standard FTP server (pyftpdlib) after the damage a crash, a careless
user or a full disk leaves: every run ends with the exit status and message of the README's
table, and a movie reported as downloaded is the server's, byte for byte."""

import os
import random
import subprocess
import unittest

from e2e_base import BIN, SOURCE, zh

SIZE = 1_000_000


class Fetch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._served = zh.Folder("zov-fetch-served-")
        cls.movie = random.Random(7).randbytes(SIZE)
        with open(os.path.join(cls._served.path, "movie.wmv"), "wb") as out:
            out.write(cls.movie)
        cls.ftp = zh.Pyftpdlib(SOURCE, cls._served.path, "cdn", "cdnpass").start()

    @classmethod
    def tearDownClass(cls):
        cls.ftp.kill()
        cls._served.__exit__(None, None, None)

    def setUp(self):
        self._folder = zh.Folder("zov-fetch-")
        self.addCleanup(self._folder.__exit__, None, None, None)
        self.dir = os.path.join(self._folder.path, "movies")
        os.makedirs(self.dir)
        self.local = os.path.join(self.dir, "movie.wmv")

    def url(self):
        return "ftp://cdn:cdnpass@127.0.0.1:%d/movie.wmv" % self.ftp.port

    def fetch(self, *options, wrapper=(), folder=None):
        run = subprocess.run([*wrapper, os.path.join(BIN, "zov"), "fetch", "--quiet", *options,
                              self.url(), folder or self.dir],
                             capture_output=True, text=True, timeout=120)
        return run.returncode, run.stderr.strip()

    def leave(self, partial, count):
        with open(self.local, "wb") as out:
            out.write(partial)
        with open(self.local + ".ini", "w") as out:
            out.write(count + "\r\n\r\n")

    def assertComplete(self):
        with open(self.local, "rb") as movie:
            self.assertTrue(movie.read() == self.movie, "not the server's movie")
        self.assertFalse(os.path.exists(self.local + ".ini"))

    def test_a_damaged_partial_movie_or_side_file_resumes_to_the_servers_movie(self):
        half, mb = SIZE // 2, self.movie
        damages = {
            "partial movie truncated to nothing": (b"", "600000"),
            "partial movie truncated to half": (mb[:half // 2], str(half)),
            "partial movie 2,000 bytes short": (mb[:half - 2000], str(half)),
            "count ahead of the data": (mb[:half], str(half + 100_000)),
            "count past the end": (mb[:half], "60000000"),
            "count at the 32-bit limit": (mb[:half], "2147483647"),
            "count that is not a number": (mb[:half], "lots"),
            "negative count": (mb[:half], "-5"),
            "older, longer file with a count past the end": (mb + b"X" * 50_000, "1040000"),
            "a good partial movie": (mb[:half], str(half)),
        }
        for what, (partial, count) in damages.items():
            with self.subTest(what):
                self.leave(partial, count)
                self.assertEqual(self.fetch(), (0, ""))
                self.assertComplete()

    def test_an_older_longer_file_loses_its_tail(self):
        with open(self.local, "wb") as out:
            out.write(b"X" * (SIZE + 4096))
        self.assertEqual(self.fetch(), (0, ""))
        self.assertComplete()

    def test_a_movie_that_cannot_be_created_ends_at_once_with_its_own_status(self):
        os.makedirs(self.local)
        for options in ((), ("--trickle",)):
            with self.subTest(options=options):
                self.assertEqual(self.fetch(*options),
                                 (31, "zov fetch: the disk refused to store movie.wmv"))

    def test_a_full_disk_ends_at_once_and_keeps_what_was_written_for_a_resume(self):
        # A small file system of its own, in a mount namespace of its own, filled up; once
        # room is made, a second run finishes the movie.
        small = os.path.join(self._folder.path, "small")
        os.makedirs(small)
        served = os.path.join(self._served.path, "movie.wmv")
        script = """
            mount -t tmpfs -o size=1600k tmpfs "$1" || exit 99
            head -c 1000k /dev/zero > "$1/filler"
            "$2" fetch --quiet "$3" "$1/movies"; echo "first $?"
            test -s "$1/movies/movie.wmv.ini" && echo "counted"
            rm "$1/filler"
            "$2" fetch --quiet "$3" "$1/movies"; echo "second $?"
            cmp -s "$1/movies/movie.wmv" "$4" && echo "same"
        """
        run = subprocess.run(["unshare", "--mount", "sh", "-c", script, "sh", small,
                              os.path.join(BIN, "zov"), self.url(), served],
                             capture_output=True, text=True, timeout=120)
        said = [line for line in run.stdout.splitlines() if not line.startswith("Downloaded ")]
        self.assertEqual(said, ["first 30", "counted", "second 0", "same"], run.stderr)
        self.assertEqual(run.stderr.strip(), "zov fetch: no space left on the disk")


if __name__ == "__main__":
    unittest.main()
