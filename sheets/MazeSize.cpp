#include "sheets/MazeSize.h"

#include "maze/TressalineDoc.h"

void MakeMaze(CTressalineDoc& doc, const CMazeSize& size, unsigned nSeed) {
    switch (size.GetLevel()) {
        case 2:
            doc.OnSize6x8();
            break;
        case 3:
            doc.OnSize9x12();
            break;
        case 4:
            doc.OnSize12x16();
            break;
        case 5:
            doc.OnSize15x20();
            break;
        case 6:
            doc.OnSize18x24();
            break;
        case 7:
            doc.OnSize21x28();
            break;
        case 8:
            doc.OnSize24x32();
            break;
        default:
            // Generation centres the cursor and clears exactly this grid, border ring
            // included, before it digs; the level stays as it was (it only sets the Size
            // menu's check mark).
            doc.m_nRows = size.GetRows() + 4;
            doc.m_nCols = size.GetCols() + 4;
            break;
    }
    // The document seeded the generator from the clock when it was made; this seed
    // replaces that, so that the maze depends on the seed and the size alone.
    doc.m_random.Seed(nSeed);
    doc.OnMazeGenerate();
}
