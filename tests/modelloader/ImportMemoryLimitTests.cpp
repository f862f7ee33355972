// A file that makes the importer allocate without end fails like any broken
// file, at once, and the bound on the import is lifted afterwards.
#include "SanitizerSkip.h"
#include "ModelImportFixtures.h"

#include "modelloader/ImportMemoryLimit.h"
#include "modelloader/ModelGeometryStore.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace
{
TEST(ImportMemoryLimit, BoundIsCurrentSizePlusHalfTheMachineAndNeverRaised)
{
    const uint64_t gib = uint64_t(1) << 30;
    // Arguments are the current size, the machine's memory and the limit in force, where 0 means
    // none; 1 GiB + 24/2 GiB gives 13 GiB.
    EXPECT_EQ(13 * gib, importAddressSpaceLimit(1 * gib, 24 * gib, 0));
    // An existing 2 GiB limit is below 13 GiB and is kept, because the bound is never raised.
    EXPECT_EQ(2 * gib, importAddressSpaceLimit(1 * gib, 24 * gib, 2 * gib));
    // An existing limit above 13 GiB is lowered to the computed bound.
    EXPECT_EQ(13 * gib, importAddressSpaceLimit(1 * gib, 24 * gib, 64 * gib));
}

TEST(ImportMemoryLimit, RestoresTheLimitInForce)
{
    TL_SKIP_UNDER_SANITIZER();
    rlimit before{};
    ASSERT_EQ(0, getrlimit(RLIMIT_AS, &before));
    {
        // The limit lasts for the lifetime of this object; the block's closing brace ends it.
        const ImportMemoryLimit limit;
        rlimit during{};
        ASSERT_EQ(0, getrlimit(RLIMIT_AS, &during));
        EXPECT_NE(RLIM_INFINITY, during.rlim_cur);
        // Only a finite earlier limit can be compared against; an infinite one just has to become
        // finite.
        if (before.rlim_cur != RLIM_INFINITY)
        {
            EXPECT_LE(during.rlim_cur, before.rlim_cur);
        }
    }
    rlimit after{};
    ASSERT_EQ(0, getrlimit(RLIMIT_AS, &after));
    EXPECT_EQ(before.rlim_cur, after.rlim_cur);
    // Both the soft and the hard limit must come back unchanged.
    EXPECT_EQ(before.rlim_max, after.rlim_max);
}

TEST(ImportMemoryLimit, FileDeclaringBillionsOfVerticesFailsWithTheFailureLines)
{
    TL_SKIP_UNDER_SANITIZER();
    // The header asks for 353 535 235 358 vertices; the file has eight.
    TemporaryFolder folder;
    // The OFF header line gives vertex, face and edge counts, so the importer is asked for far
    // more vertices than the eight present.
    const std::string path =
        folder.write("huge.off", "OFF\n353535235358 6 0\n"
                                 "-0.5 -0.5 0.5\n0.5 -0.5 0.5\n-0.5 0.5 0.5\n0.5 0.5 0.5\n"
                                 "-0.5 0.5 -0.5\n0.5 0.5 -0.5\n-0.5 -0.5 -0.5\n0.5 -0.5 -0.5\n"
                                 "4 0 1 3 2\n4 2 3 5 4\n");
    ModelGeometryStore store;
    StdoutCapture capture;
    store.importModelFile(path);
    EXPECT_NE(
        std::string::npos,
        capture.text().find("Error occurred with loadModel().\nNow aborting loading model '" + path + "'."))
        << capture.text();
    // A failed import leaves nothing in the store.
    EXPECT_TRUE(store.verticesByFaceSize.empty());
    EXPECT_EQ(0, store.totalFaces);
}
} // namespace
